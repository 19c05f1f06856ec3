// Load, unload, the host record slots, the register mirror and dispatch by process type.
#include "heliox_fixture.h"

namespace heliox_test {
namespace {

using cvx_host::tmo_record;

// Register-field defaults of the HDR core, word by word.
const uint32_t hw_defaults[TMO_HW_REG_WORDS] = {
    1,    1,    512,  512,  2376, 920,   1,     1023,  208,    12,     0,      1,      32,     1,      0,
    0,    0,    1,    1,    1024, 1024,  10,    6,     10,     1024,   0,      0,      0,      1024,   1024,
    1024, 1,    8,    1,    0,    0,     0,     0,     0,      0,      0,      85900,  85900,  85900,  510025,
    472965, 467019, 152108, 472965, 467019, 0, 0, 0,  0,      0,      0,      0};

// The three slots are compared with the module's own symbols, so a slot bound to the wrong
// function fails here even though it isn't null.
TEST_F(HelioxTest, LoadBindsMirrorsAndAllocatesTheStatistics) {
  EXPECT_TRUE(kernel_host::log_contains("heliox: heliox_driver_init insmod ok. v2.30_2026-04-27-2 14:19"));
  const tmo_fw_host& rec = tmo_record();
  EXPECT_NE(rec.tmo_frame_cb, nullptr);
  EXPECT_NE(rec.tmo_dbg_store_cb, nullptr);
  EXPECT_NE(rec.tmo_dbg_show_cb, nullptr);
  EXPECT_EQ(reinterpret_cast<const void*>(rec.tmo_frame_cb), kernel_host::module_symbol(mod_, "hdr_tmo_alg_imp"));
  EXPECT_EQ(reinterpret_cast<const void*>(rec.tmo_dbg_store_cb), kernel_host::module_symbol(mod_, "hdr_fw_tmo_dbg"));
  EXPECT_EQ(reinterpret_cast<const void*>(rec.tmo_dbg_show_cb), kernel_host::module_symbol(mod_, "hdr_fw_dbg_show"));
  // No frame has run yet, so these values can only have been put in the host's mirror by the load
  // itself.
  for (int i = 0; i < TMO_HW_REG_WORDS; ++i) EXPECT_EQ(cvx_host::tmo_hw_regs()[i], hw_defaults[i]) << i;
  // Exactly one block may be live after a load: the statistics. A second one would also upset the
  // unload tests, which expect the count back at live_before_.
  EXPECT_EQ(kernel_host::alloc_live(), live_before_ + 1);
  const tmo_frame_stats& s = stats();
  // Compared byte by byte rather than by field, so a member added to the struct later is covered
  // without touching this test.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
  for (std::size_t i = 0; i < sizeof s; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// The reverse of the load: the host must not keep pointers into a module that is gone, and the one
// statistics block goes back.
TEST_F(HelioxTest, UnloadClearsSlotsAndFrees) {
  unload();
  const tmo_fw_host& rec = tmo_record();
  EXPECT_EQ(rec.tmo_frame_cb, nullptr);
  EXPECT_EQ(rec.tmo_dbg_store_cb, nullptr);
  EXPECT_EQ(rec.tmo_dbg_show_cb, nullptr);
  EXPECT_EQ(kernel_host::alloc_live(), live_before_);
  EXPECT_TRUE(kernel_host::log_contains("heliox: heliox_driver_exit ok"));
}

// With the lookup failing, the module has no way to reach its slots, but its own memory doesn't
// depend on the record and must still go. tmo_record() here keeps returning the host's storage;
// the missing flag affects what the module finds.
TEST_F(HelioxTest, UnloadWithoutHostRecordStillFrees) {
  cvx_host::tmo_record_set_missing(true);
  unload();
  EXPECT_NE(tmo_record().tmo_frame_cb, nullptr);  // nothing cleared
  EXPECT_EQ(kernel_host::alloc_live(), live_before_);
  EXPECT_TRUE(kernel_host::log_contains("heliox: heliox_driver_exit ok"));
  // The slot still holds an address inside the unloaded module, so it is reset by hand.
  tmo_record().tmo_frame_cb = nullptr;
}

class HelioxLoadFailTest : public HelioxTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the flag is set in time and the
  // test body can arrange the failure before calling load() itself.
  HelioxLoadFailTest() { load_in_setup_ = false; }
};

// A missing record is an error at load, unlike at unload: the load returns -1, leaves no module
// handle and holds no memory.
TEST_F(HelioxLoadFailTest, MissingHostRecordFailsTheLoad) {
  cvx_host::tmo_record_set_missing(true);
  EXPECT_EQ(load(), -1);
  EXPECT_EQ(mod_, nullptr);
  EXPECT_TRUE(kernel_host::log_contains("heliox: init failed"));
  EXPECT_EQ(kernel_host::alloc_live(), live_before_);
}

TEST_F(HelioxLoadFailTest, FailedAllocationClearsTheSlots) {
  // Zero makes the very first allocation fail; -1 below switches the failure off again so that
  // later allocations work.
  kernel_host::alloc_fail_after(0);
  EXPECT_EQ(load(), -1);
  kernel_host::alloc_fail_after(-1);
  EXPECT_EQ(mod_, nullptr);
  EXPECT_TRUE(kernel_host::log_contains("hdr_tmo_alg: tmo obj init failed"));
  // The load has failed, so a callback left in the record would point into code the host no longer
  // has.
  EXPECT_EQ(tmo_record().tmo_frame_cb, nullptr);
  EXPECT_EQ(tmo_record().tmo_dbg_store_cb, nullptr);
  EXPECT_EQ(tmo_record().tmo_dbg_show_cb, nullptr);
  EXPECT_FALSE(kernel_host::log_contains("heliox: heliox_driver_init insmod ok. v2.30_2026-04-27-2 14:19"));
}

// With no gain table handed over, the SDR-to-HDR and HDR-to-HDR mappings log and skip; every
// other type below 0x10000 but HDR10 is ignored silently, and only the low 16 bits count.
struct dispatch_case {
  // The full 32-bit word as the host passes it, and whether it should reach one of the two
  // mappings.
  uint32_t type;
  bool mapping;
};
class HelioxDispatchTest : public HelioxTest, public ::testing::WithParamInterface<dispatch_case> {};

TEST_P(HelioxDispatchTest, TypeChoosesTheMapping) {
  const dispatch_case c = GetParam();
  cvx_host::tmo_frame_inputs in;
  // Withholding the gain table turns the skip message into a probe: it is logged if a mapping was
  // entered and absent if the type was ignored.
  in.out = false;
  kernel_host::log_clear();
  frame(c.type, in);
  EXPECT_EQ(kernel_host::log_contains("heliox: hdr_tmo_alg_imp: no gain table, frame skipped"), c.mapping)
      << c.type;
}

// 24 and 25 are tried with their neighbours 23 and 26. 0x10018 keeps 0x18 = 24 and 0xffff0019
// keeps 0x19 = 25, so both map, while 0x10001 keeps 1 and is ignored.
INSTANTIATE_TEST_SUITE_P(Types, HelioxDispatchTest,
                         ::testing::Values(dispatch_case{24, true}, dispatch_case{25, true},
                                           dispatch_case{0x10018, true}, dispatch_case{0xffff0019u, true},
                                           dispatch_case{1, false}, dispatch_case{23, false},
                                           dispatch_case{26, false}, dispatch_case{0x10001, false}));

TEST_F(HelioxTest, HighBitsOfTheTypeDoNotHideHdr10) {
  // The low 16 bits are 0, the HDR10 type. A skipped frame would leave the table at 0, so 1023 in
  // each entry shows that the frame was computed.
  frame(0x20000);
  for (uint32_t v : cvx_host::tmo_out().cgain_lut) EXPECT_EQ(v, 1023u);
}

TEST_F(HelioxTest, OtherTypesWriteNothing) {
  // Types 24 and 25 run here without the withheld table of the dispatch test, and still leave both
  // gain tables at zero.
  for (uint32_t type : {1u, 23u, 26u, 24u, 25u}) frame(type);
  const tmo_gain_luts& out = cvx_host::tmo_out();
  for (uint32_t v : out.cgain_lut) EXPECT_EQ(v, 0u);
  for (uint32_t v : out.ogain_lut) EXPECT_EQ(v, 0u);
}

TEST_F(HelioxTest, DebugWriteIsMirroredByTheNextHdr10FrameOnly) {
  // coef0 is register word 4, whose default is 2376. The write changes the module's copy and
  // raises a flag; the host's mirror follows when an HDR10 frame sees that flag, so the two
  // mapping frames below must leave 2376 in place.
  EXPECT_EQ(store("coef0", "77"), 0);
  frame(TMO_PROC_SDR2HDR);
  frame(TMO_PROC_HDR2HDR);
  EXPECT_EQ(cvx_host::tmo_hw_regs()[4], 2376u);
  cvx_host::tmo_frame_inputs no_param;
  no_param.param = false;
  frame(TMO_PROC_HDR10, no_param);  // the mirror comes before the parameter check
  EXPECT_EQ(cvx_host::tmo_hw_regs()[4], 77u);
  // That frame computed nothing, so the flag stays clear: a change now is not mirrored.
  hw_regs()[5] = 55;
  // Word 5 was changed directly, not through the debug store, so nothing raised the flag and the
  // mirror keeps the default 920.
  frame(TMO_PROC_HDR10, no_param);
  EXPECT_EQ(cvx_host::tmo_hw_regs()[5], 920u);
  for (uint32_t v : cvx_host::tmo_out().cgain_lut) EXPECT_EQ(v, 0u);
  // A computed HDR10 frame sets it again (maxrgb_sel is forced), so the frame after mirrors.
  frame();
  // Mirroring happens at the start of a frame and the flag is raised later in it, so this frame
  // still shows 920 and the next one copies 55.
  EXPECT_EQ(cvx_host::tmo_hw_regs()[5], 920u);
  frame();
  EXPECT_EQ(cvx_host::tmo_hw_regs()[5], 55u);
}

TEST_F(HelioxTest, Hdr10FrameWithoutHostRecordIsSkipped) {
  // The record is hidden after a successful load, so this shows that an HDR10 frame looks it up
  // again instead of relying on the load.
  cvx_host::tmo_record_set_missing(true);
  frame();
  cvx_host::tmo_record_set_missing(false);
  EXPECT_TRUE(kernel_host::log_contains("heliox: insmod failed"));
  for (uint32_t v : cvx_host::tmo_out().cgain_lut) EXPECT_EQ(v, 0u);
}

TEST_F(HelioxTest, Hdr10FrameWithoutHistogramOrTableIsSkipped) {
  // One input is withheld at a time, with the others restored in between. ogain_shift staying 0
  // shows that the frame stopped before writing results to the parameters, not just before filling
  // the table.
  cvx_host::tmo_frame_inputs in;
  in.hdr_hist = false;
  frame(TMO_PROC_HDR10, in);
  EXPECT_TRUE(kernel_host::log_contains("heliox: hdr10_frame: no hdr histogram, frame skipped"));
  for (uint32_t v : cvx_host::tmo_out().cgain_lut) EXPECT_EQ(v, 0u);
  EXPECT_EQ(cvx_host::tmo_param().ogain_shift, 0u);
  in = {};
  in.out = false;
  frame(TMO_PROC_HDR10, in);
  EXPECT_TRUE(kernel_host::log_contains("heliox: hdr10_frame: no gain table, frame skipped"));
  EXPECT_EQ(cvx_host::tmo_param().ogain_shift, 0u);
  in = {};
  in.vpp_hist = false;
  frame(TMO_PROC_HDR10, in);
  EXPECT_TRUE(kernel_host::log_contains("heliox: hdr10_frame: no vpp histogram, frame skipped"));
  for (uint32_t v : cvx_host::tmo_out().cgain_lut) EXPECT_EQ(v, 0u);
  EXPECT_EQ(cvx_host::tmo_param().ogain_shift, 0u);
}

TEST_F(HelioxTest, HdrToHdrFrameWithoutItsParametersIsSkipped) {
  cvx_host::tmo_frame_inputs in;
  in.sbtm = false;
  frame(TMO_PROC_SDR2HDR, in);  // does not need them
  frame(TMO_PROC_HDR10, in);
  // Checked before the HDR-to-HDR frame, because the log accumulates and that frame adds the very
  // line that must be absent here.
  EXPECT_FALSE(kernel_host::log_contains("heliox: hdr_tmo_alg_imp: no sbtm parameters, frame skipped"));
  frame(TMO_PROC_HDR2HDR, in);
  EXPECT_TRUE(kernel_host::log_contains("heliox: hdr_tmo_alg_imp: no sbtm parameters, frame skipped"));
}

TEST_F(HelioxTest, FrameCallbacksDoNotAllocate) {
  one_bin(40);
  set_param("hdr10_tmo_debug", "3");
  cvx_host::tmo_force_lut_sel() = 2;
  const std::size_t before = kernel_host::alloc_count();
  for (int32_t model : {0, 1, 2, 3}) {
    cvx_host::tmo_param().tmo_model = model;
    cvx_host::tmo_param().tmo_fcurv_low_th = 1;
    for (uint32_t type : {0u, 24u, 25u, 7u}) frame(type);
    // Moves the single histogram bin to 10, 30, 50 and 70 for models 0 to 3, so the second HDR10
    // frame of each model sees different content from the first.
    one_bin(static_cast<uint32_t>(10 + 20 * model));
    frame();
  }
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
}  // namespace heliox_test
