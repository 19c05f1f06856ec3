// Frames in flight: two instances and eight buffer slots keep separate records; every host
// pointer and index is checked before use; an output site whose read failed does nothing.
#include "weavix_fixture.h"

#include <memory>

namespace weavix_test {
namespace {

using cvx_host::di_buffer;

// Entry 5 of a table that starts at 0x7d4 with 20 per entry: 2004 + 100 = 2104, or 0x838. The
// analysis read puts it in dif02_dae[5] of the slot.
constexpr uint32_t dif02_whole = 0x7d4 + 20 * 5;  // DAE buffer: whole-picture frame difference

class Slots : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
  }
  std::unique_ptr<cvx_host::di_frame> frame(uint32_t inst, uint32_t slot) {
    auto f = std::make_unique<cvx_host::di_frame>(inst, slot);
    set_sizes(*f);
    return f;
  }
  // Digits of row 1 of the overlay, from the last write of every cell.
  std::string row1_digits() {
    static const std::pair<uint32_t, uint32_t> pos[8] = {{0xd526, 16}, {0xd526, 24}, {0xd527, 0}, {0xd527, 8},
                                                         {0xd527, 16}, {0xd527, 24}, {0xd528, 16}, {0xd528, 24}};
    std::string s;
    // Only nibbles 0 to 9 give digits; 10 to 15 would give the characters that follow 9 in ASCII,
    // so a wrong cell shows up as a mismatch.
    for (const auto& p : pos) s += static_cast<char>('0' + ((cvx_host::di_reg_value(p.first) >> p.second) & 0xf));
    return s;
  }
};

TEST_F(Slots, EightFramesInFlightOnTwoInstances) {
  std::vector<std::unique_ptr<cvx_host::di_frame>> frames;
  for (uint32_t inst = 0; inst < 2; ++inst)
    for (uint32_t slot = 0; slot < 8; ++slot) {
      frames.push_back(frame(inst, slot));
      // The value names its frame: instance 1, slot 3 gives 1031. No two of the sixteen are equal,
      // so a record shared or mixed up between slots cannot pass.
      frames.back()->set_word(di_buffer::dae, dif02_whole, 1000 * inst + 10 * slot + 1);
      run_dae(*frames.back());
    }
  // Output sites in another order, each with its own output statistics.
  for (int i = 15; i >= 0; --i) {
    cvx_host::di_frame& f = *frames[static_cast<size_t>(i)];
    // i equals 8 x instance + slot, so instance 1, slot 3 gets 511, and the check below builds the
    // same number from its two loops.
    f.set_word(di_buffer::dpe, 0x2e0, 500 + static_cast<uint32_t>(i));
    run_dpe(f);
  }
  for (uint32_t inst = 0; inst < 2; ++inst)
    for (uint32_t slot = 0; slot < 8; ++slot) {
      const uint32_t expect = 1000 * inst + 10 * slot + 1;
      EXPECT_EQ(di_slot(inst, slot).dif02_dae[5], expect);  // from the frame's analysis site
      EXPECT_EQ(di_slot(inst, slot).dif02[5], expect);      // its buffer again at the output site
      EXPECT_EQ(nr_slot(inst, slot).nr_glb_luma_diff_sum, 500 + 8 * inst + slot);
    }
  // Every output calc counted a frame of its own instance.
  EXPECT_EQ(nr_param_of(0).nr_frm_cnt, 8);
  EXPECT_EQ(nr_param_of(1).nr_frm_cnt, 8);
}

TEST_F(Slots, OutputSiteShowsTheDigitsOfItsOwnFrame) {
  // store returns the length of the accepted text, here 17 characters of name, a space and one
  // digit.
  ASSERT_EQ(store(2, "fw_nr_7_flag_mode 1"), 19);
  std::vector<std::unique_ptr<cvx_host::di_frame>> frames;
  for (uint32_t slot = 0; slot < 8; ++slot) {
    frames.push_back(frame(0, slot));
    // The values differ in the last digit only. Slot 7 is analysed last, so output that used the
    // newest copy would show 12345677 for both frames drawn below.
    frames.back()->set_word(di_buffer::dae, dif02_whole, 12345670 + slot);
    run_dae(*frames.back());
  }
  // The DAE copy is overwritten by every read; the records keep each frame's own.
  run_dpe(*frames[5]);
  EXPECT_EQ(row1_digits(), "12345675");
  run_dpe(*frames[2]);
  EXPECT_EQ(row1_digits(), "12345672");
}

struct bad_index_case {
  uint32_t instance;
  uint32_t slot;
};

class BadIndex : public Slots, public ::testing::WithParamInterface<bad_index_case> {};

TEST_P(BadIndex, EveryStepRefusesIt) {
  cvx_host::di_frame f(GetParam().instance, GetParam().slot);
  set_sizes(f);
  // 5 is a marker: a refused read must leave the host's ro_copy_done as it was.
  f.dae.ro_copy_done = 5;
  f.dpe.ro_copy_done = 5;
  EXPECT_EQ(table_->dae_read(&f.dae, ops()), -1);
  // The two calc steps and dpe_write return 0 even when they refuse the frame, so for them the log
  // lines and the empty write log are the evidence.
  EXPECT_EQ(table_->dae_calc(&f.dae, ops()), 0);
  EXPECT_EQ(table_->dae_write(&f.dae, ops()), -1);
  EXPECT_EQ(table_->dpe_read(&f.dpe, ops()), -1);
  EXPECT_EQ(table_->dpe_calc(&f.dpe), 0);
  EXPECT_EQ(table_->dpe_write(&f.dpe, ops()), 0);
  EXPECT_EQ(f.dae.ro_copy_done, 5u);
  EXPECT_EQ(f.dpe.ro_copy_done, 5u);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(log_count_prefix("KILN: info: err index "), 6u);
}

// 8 and 2 are the first values past the end. 0xffffffff and 0x80000000 are negative when read as
// signed, so they would get past a signed check of the upper limit alone.
INSTANTIATE_TEST_SUITE_P(Indices, BadIndex,
                         ::testing::Values(bad_index_case{0, 8}, bad_index_case{2, 0}, bad_index_case{1, 0xffffffffu},
                                           bad_index_case{0x80000000u, 3}));

TEST_F(Slots, InstanceIdAtHardwareInitialisationIsChecked) {
  cvx_host::di_frame f(2, 0);
  set_sizes(f);
  // A bad instance is logged here with the null text, unlike in the site steps, which use the
  // index text.
  EXPECT_EQ(hw_init(f), -1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dae_hw_initial"));
}

// Each case removes one host pointer from a complete frame.
enum class hole { ctx, dae_desc, dae_data, me_desc, me_data, inp_desc, inp_data, ops, ops_write, ops_read, ops_bits };

class DaeNull : public Slots, public ::testing::WithParamInterface<hole> {};

TEST_P(DaeNull, DaeReadLogsAndFails) {
  auto f = frame(0, 1);
  // A local copy of the table, so that clearing one of its pointers leaves the one behind ops()
  // intact.
  reg_ops o = cvx_host::di_reg_ops();
  dae_fw_ctx* ctx = &f->dae;
  reg_ops* op = &o;
  switch (GetParam()) {
    case hole::ctx: ctx = nullptr; break;
    case hole::dae_desc: f->dae.dae_ro_buf = nullptr; break;
    case hole::dae_data: f->desc(di_buffer::dae).data = nullptr; break;
    case hole::me_desc: f->dae.me_ro_buf = nullptr; break;
    case hole::me_data: f->desc(di_buffer::me).data = nullptr; break;
    case hole::inp_desc: f->dae.inp_ro_buf = nullptr; break;
    case hole::inp_data: f->desc(di_buffer::inp).data = nullptr; break;
    case hole::ops: op = nullptr; break;
    case hole::ops_write: o.reg_write = nullptr; break;
    case hole::ops_read: o.reg_read = nullptr; break;
    case hole::ops_bits: o.reg_write_bits = nullptr; break;
  }
  f->set_word(di_buffer::dae, dif02_whole, 42);
  EXPECT_EQ(table_->dae_read(ctx, op), -1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dae_fwalg_read"));
  // The 42 must not reach the record and no register may be read, so the pointers have to be
  // checked before the first access, not one by one as they are used.
  EXPECT_EQ(di_slot(0, 1).dif02_dae[5], 0u);
  EXPECT_TRUE(cvx_host::di_reg_read_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Holes, DaeNull,
                         ::testing::Values(hole::ctx, hole::dae_desc, hole::dae_data, hole::me_desc, hole::me_data,
                                           hole::inp_desc, hole::inp_data, hole::ops, hole::ops_write, hole::ops_read,
                                           hole::ops_bits));

TEST_F(Slots, DaeCalcAndWriteCheckTheirPointers) {
  auto f = frame(0, 1);
  EXPECT_EQ(table_->dae_calc(nullptr, ops()), 0);
  EXPECT_EQ(table_->dae_calc(&f->dae, nullptr), 0);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dae_fwalg_wrap"));
  f->dae.dae_ro_buf = nullptr;
  EXPECT_EQ(table_->dae_write(&f->dae, ops()), -1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dae_fwalg_write"));
  EXPECT_TRUE(writes().empty());
}

// The output read also takes the DAE buffer, so its descriptor and data are on this list too.
enum class dpe_hole { dpe_data, dblk_h_data, dblk_v_desc, dblk_v_data, dae_desc, dae_data };

class DpeMissing : public Slots, public ::testing::WithParamInterface<dpe_hole> {};

// A failed output read leaves the slot without a frame: calc and write do nothing on it.
TEST_P(DpeMissing, ReadFailsAndCalcAndWriteAreSkipped) {
  ASSERT_EQ(store(2, "fw_nr_7_flag_mode 2"), 19);  // a write would draw overlay digits
  auto f = frame(0, 4);
  run_dae(*f);
  run_dpe(*f);  // a complete frame first: the slot holds data
  cvx_host::di_reg_logs_clear();
  kernel_host::log_clear();
  // The frame counter rises with an output calc that runs, so it tells a skipped calc from one
  // that ran on the old data in the slot.
  const uint8_t frames_before = nr_param_of(0).nr_frm_cnt;
  switch (GetParam()) {
    case dpe_hole::dpe_data: f->desc(di_buffer::dpe).data = nullptr; break;
    case dpe_hole::dblk_h_data: f->desc(di_buffer::dblk_h).data = nullptr; break;
    case dpe_hole::dblk_v_desc: f->dpe.dblk_v_ro_buf = nullptr; break;
    case dpe_hole::dblk_v_data: f->desc(di_buffer::dblk_v).data = nullptr; break;
    case dpe_hole::dae_desc: f->dpe.dae_ro_buf = nullptr; break;
    case dpe_hole::dae_data: f->desc(di_buffer::dae).data = nullptr; break;
  }
  f->dpe.ro_copy_done = 3;
  EXPECT_EQ(table_->dpe_read(&f->dpe, ops()), -1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dpe_fwalg_read 0"));
  EXPECT_EQ(f->dpe.ro_copy_done, 3u);
  EXPECT_EQ(table_->dpe_calc(&f->dpe), 0);
  EXPECT_EQ(table_->dpe_write(&f->dpe, ops()), 0);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(nr_param_of(0).nr_frm_cnt, frames_before);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: skip di_dpe_fwalg_wrap, buffer=4"));
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: skip di_dpe_fwalg_write, buffer=4"));
}

INSTANTIATE_TEST_SUITE_P(Holes, DpeMissing,
                         ::testing::Values(dpe_hole::dpe_data, dpe_hole::dblk_h_data, dpe_hole::dblk_v_desc,
                                           dpe_hole::dblk_v_data, dpe_hole::dae_desc, dpe_hole::dae_data));

TEST_F(Slots, DpeReadWithoutItsOwnDescriptorsFails) {
  auto f = frame(0, 0);
  EXPECT_EQ(table_->dpe_read(nullptr, ops()), -1);
  f->dpe.dblk_h_ro_buf = nullptr;
  EXPECT_EQ(table_->dpe_read(&f->dpe, ops()), -1);
  // One line comes from the null context and one from the absent dblk_h descriptor.
  EXPECT_EQ(log_count_prefix("KILN: info: err null di_dpe_fwalg_read"), 2u);
  EXPECT_EQ(table_->dpe_calc(nullptr), 0);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dpe_fwalg_wrap"));
  EXPECT_EQ(table_->dpe_write(&f->dpe, nullptr), 0);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dpe_fwalg_write"));
}

TEST_F(Slots, ANewFrameInTheSlotNeedsItsOwnOutputRead) {
  auto f = frame(1, 6);
  run_dae(*f);
  run_dpe(*f);
  EXPECT_EQ(nr_param_of(1).nr_frm_cnt, 1);
  // Running the analysis steps cancels the slot's completed output read, so the calc that follows
  // is skipped and the counter stays at 1. Without this it would work on the output statistics of
  // the frame before.
  run_dae(*f);  // the next frame enters slot 6
  EXPECT_EQ(table_->dpe_calc(&f->dpe), 0);
  EXPECT_EQ(nr_param_of(1).nr_frm_cnt, 1);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: skip di_dpe_fwalg_wrap, buffer=6"));
  run_dpe(*f);
  EXPECT_EQ(nr_param_of(1).nr_frm_cnt, 2);
}

TEST_F(Slots, SiteStepsDoNotAllocate) {
  auto f = frame(0, 7);
  // Taken after the frame is built, so the test's own allocations do not count. Three rounds cover
  // both the first use of the slot and its reuse, and hw_init is held to the same rule.
  const size_t before = kernel_host::alloc_count();
  for (int i = 0; i < 3; ++i) {
    run_dae(*f);
    run_dpe(*f);
  }
  EXPECT_EQ(hw_init(*f), 0);
  EXPECT_EQ(kernel_host::alloc_count(), before);
}

}  // namespace
}  // namespace weavix_test
