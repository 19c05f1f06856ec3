// ME register images and writer: capture, candidate vectors, region geometry, the writer under
// its write mask, random-update strengths and the game-mode bits.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using ctx_fn = void (*)(frc_alg_data*);

// Each test starts from the same state: functions looked up by name, read-back registers at 0 and
// one refresh run. Tests then edit the context or poke registers and call a single function, so a
// changed word can be traced to that call.
class MeRegs : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    // A failed lookup ends in a fatal assertion below, and googletest then skips the test body, so
    // the bodies call these pointers without checking them.
    refresh_ = symbol<ctx_fn>("me_param_refresh");
    write_ = symbol<ctx_fn>("me_write_regs");
    cand_ = symbol<ctx_fn>("me_candidate_vectors");
    size_ = symbol<ctx_fn>("set_region_fb_size");
    strength_ = symbol<void (*)(int32_t, uint32_t)>("me_set_update_strength");
    game_ = symbol<void (*)(void)>("update_game_mode_reg");
    ASSERT_NE(refresh_, nullptr);
    ASSERT_NE(write_, nullptr);
    ASSERT_NE(cand_, nullptr);
    ASSERT_NE(size_, nullptr);
    ASSERT_NE(strength_, nullptr);
    ASSERT_NE(game_, nullptr);
    // Registers the writer reads back start from 0 here.
    for (uint32_t r : {0xA11Au, 0xA121u, 0xA13Cu, 0xA184u, 0xA51Cu, 0xA51Du, 0xA100u, 0xA522u, 0xA301u, 0xA51Eu,
                       0xA51Fu, 0xA32Cu, 0xA32Du, 0xA32Eu, 0xA32Fu, 0xA332u, 0xA128u, 0xA575u, 0xA580u})
      poke(r, 0);
    // Runs after the pokes, so anything it reads back from those registers is 0. Context fields a
    // test wants to change must be set after this call, or the refresh may overwrite them.
    refresh_(ctx());
  }
  // The writer alone, on a clean log; registers written, with their last value.
  std::map<uint32_t, uint32_t> write() {
    // SetUp has already run the refresh and possibly logged writes; clearing here leaves only what
    // the writer itself sends.
    cvx_host::reg_write_log_clear();
    write_(ctx());
    std::map<uint32_t, uint32_t> out;
    // A later entry replaces an earlier one for the same register. When a word is built up by
    // several field writes, the map therefore holds the whole word after the last of them.
    for (const auto& w : cvx_host::reg_write_log()) out[w.reg] = w.result;
    return out;
  }
  ctx_fn refresh_ = nullptr, write_ = nullptr, cand_ = nullptr, size_ = nullptr;
  void (*strength_)(int32_t, uint32_t) = nullptr;
  void (*game_)(void) = nullptr;
};

// The writer's own registers at the per-frame defaults, worked from the field positions.
const std::map<uint32_t, uint32_t> default_words = {
    {0xA117, 0x12000001}, {0xA118, 0x12000001}, {0xA119, 0x12000001},  // penalty 18, bit 0
    {0xA533, 0x0A000000}, {0xA534, 0x0A000000}, {0xA535, 0x0A000000},  // bits 27 and 25
    {0xA53E, 0x00400000}, {0xA541, 0x00400000}, {0xA544, 0x00400000},  // bit 22
    {0xA500, 0x00003111}, {0xA508, 0x00003111}, {0xA510, 0x00003111},
    {0xA52C, 0},          {0xA52D, 0},          {0xA52E, 0},
    {0xA507, 384u << 10}, {0xA50F, 384u << 10}, {0xA517, 384u << 10},
    {0xA506, 0x3FFBu << 16}, {0xA50E, 0x3FFBu << 16}, {0xA516, 0x3FFBu << 16},  // -5 in 14 bits
    {0xA505, 1u << 28},   {0xA50D, 1u << 28},   {0xA515, 1u << 28},
    {0xA538, 0x80000000},
    {0xA11A, 1u << 16},   {0xA121, 0},          {0xA13C, 0x8000u | (4u << 6) | 5u}, {0xA184, 0},
    {0xA138, 1u << 18},   {0xA136, 0xC0000000},
    {0xA51C, 0x4C},       {0xA51D, (2u << 28) | (512u << 16)},
    {0xA100, 1u << 30},   {0xA106, 0x10201000}, {0xA107, 0x00102010},
    {0xA522, 0x30000000},
    {0xA301, 1u << 16},   {0xA51E, 0x40F4},     {0xA51F, (4224u << 16) | (6u << 8) | (4u << 4) | 9u},
    {0xA32C, 0x2C00},     {0xA32D, 0x2A00},     {0xA32E, 0x2C},       {0xA32F, 0x2C00},
    {0xA332, 0x3C0000},   {0xA128, 0xC0000000}, {0xA575, 0},
    {0xA580, 0},
};

// Written every frame whatever the mask.
std::set<uint32_t> always_regs() {
  // The three global candidates, the region grid word and the four rows of region bit images.
  std::set<uint32_t> s = {0xA548, 0xA54A, 0xA549, 0xA111, 0xA56D, 0xA56E, 0xA56F, 0xA570};
  // The two vectors of a region sit in neighbouring registers, so regions step by 2: region 0 uses
  // 0xA554 and 0xA555, region 11 uses 0xA56A and 0xA56B.
  for (uint32_t k = 0; k < 12; ++k) {
    s.insert(0xA554 + 2 * k);
    s.insert(0xA555 + 2 * k);
  }
  return s;
}

// Checks values first, then the exact set of registers. The set comparison makes a register added
// to the writer fail here until it is listed in default_words or always_regs.
TEST_F(MeRegs, DefaultsReachEveryRegisterUnderTheFullMask) {
  const auto w = write();
  for (const auto& [reg, value] : default_words) {
    // Must be fatal: at() on the next line throws for a register that was not written.
    ASSERT_TRUE(w.count(reg)) << std::hex << reg;
    EXPECT_EQ(w.at(reg), value) << std::hex << reg;
  }
  std::set<uint32_t> expect = always_regs();
  for (const auto& kv : default_words) expect.insert(kv.first);
  std::set<uint32_t> got;
  for (const auto& kv : w) got.insert(kv.first);
  EXPECT_EQ(got, expect);
}

// A zero mask drops whole-register writes, but the four read-back registers still go out. Each is
// read, has no field replaced, and is written back with the value it had.
TEST_F(MeRegs, MaskZeroWritesCandidatesRegionsAndTheFourReadBackRegistersUnchanged) {
  const std::map<uint32_t, uint32_t> preset = {
      {0xA11A, 0x12345678}, {0xA121, 0x87654321}, {0xA13C, 0xFFFFFFFF}, {0xA184, 0x00020000}};
  // Non-zero presets replace the zeros from SetUp; with zeros, a field wrongly written as 0 would
  // go unnoticed.
  for (const auto& [r, v] : preset) poke(r, v);
  ctx()->g_stMeCtrl_Para.me_w_regs_bits_ctrl1 = 0;
  const auto w = write();
  std::set<uint32_t> expect = always_regs();
  for (const auto& kv : preset) expect.insert(kv.first);
  std::set<uint32_t> got;
  for (const auto& kv : w) got.insert(kv.first);
  EXPECT_EQ(got, expect);
  for (const auto& [r, v] : preset) EXPECT_EQ(w.at(r), v) << std::hex << r;
}

struct mask_case {
  const char* name;
  uint32_t bit;
  std::vector<uint32_t> regs;  // unwritten while the bit is clear
};

// Each mask bit runs as its own test with a fresh SetUp, so images changed under one mask cannot
// reach the next case.
class MaskBit : public MeRegs, public ::testing::WithParamInterface<mask_case> {};

TEST_P(MaskBit, ClearedBitKeepsItsRegistersUnwritten) {
  const mask_case& c = GetParam();
  // Bits 0 to 30 set except the one under test; for bit 3 the mask is 0x7FFFFFF7.
  ctx()->g_stMeCtrl_Para.me_w_regs_bits_ctrl1 = 0x7fffffffu & ~(1u << c.bit);
  const auto w = write();
  for (uint32_t r : c.regs) EXPECT_EQ(w.count(r), 0u) << std::hex << r;
  // Every other register of the writer still goes out.
  for (const auto& kv : default_words) {
    bool gated = false;
    // The comparison binds tighter than the assignment, so gated becomes true once any register of
    // the case matches.
    for (uint32_t r : c.regs) gated |= r == kv.first;
    if (!gated) {
      EXPECT_EQ(w.count(kv.first), 1u) << std::hex << kv.first;
    }
  }
}

// Bits 0 to 8 and 22 to 28 each hold back whole registers, often one per group of three. Bit 11 is
// tested separately below because it guards only a field inside 0xA11A, which is written in any
// case.
INSTANTIATE_TEST_SUITE_P(
    Bits, MaskBit,
    ::testing::Values(mask_case{"Penalty", 0, {0xA117, 0xA118, 0xA119}},
                      mask_case{"Periodic", 1, {0xA533, 0xA534, 0xA535}},
                      mask_case{"A53e", 2, {0xA53E, 0xA541, 0xA544}},
                      mask_case{"BlockSize", 3, {0xA500, 0xA508, 0xA510}},
                      mask_case{"A52c", 4, {0xA52C, 0xA52D, 0xA52E}},
                      mask_case{"A507", 5, {0xA507, 0xA50F, 0xA517}},
                      mask_case{"A506", 6, {0xA506, 0xA50E, 0xA516}},
                      mask_case{"A505", 7, {0xA505, 0xA50D, 0xA515}}, mask_case{"Smob", 8, {0xA538}},
                      mask_case{"Projection", 22, {0xA138}}, mask_case{"FullSearch", 23, {0xA136}},
                      mask_case{"A51c", 24, {0xA51C, 0xA51D}}, mask_case{"Lpf", 25, {0xA100, 0xA106, 0xA107}},
                      mask_case{"Zmv", 26, {0xA522}},
                      mask_case{"Bit27Group",
                                27,
                                {0xA301, 0xA51E, 0xA51F, 0xA32C, 0xA32D, 0xA32E, 0xA32F, 0xA332, 0xA128, 0xA575}},
                      mask_case{"PureSad", 28, {0xA580}}),
    case_name());

TEST_F(MeRegs, ReadBackRegisterKeepsTheFieldWhoseBitIsClear) {
  poke(0xA11A, 0xFFFFFFFF);
  // Bit 11 (clear-buffer field, bit 16) off: that bit keeps its 1; bits 30, 0 and 18 take 0.
  ctx()->g_stMeCtrl_Para.me_w_regs_bits_ctrl1 = 0x7fffffffu & ~(1u << 11);
  // The field's default is 1, the same as the poked bit. With 0 here, a write that ignored the
  // mask would clear bit 16 and show up; the expected word is 0xBFFBFFFE.
  ctx()->me_state.me_output.clvbuf_en = 0;
  const auto w = write();
  EXPECT_EQ(w.at(0xA11A), 0xFFFFFFFFu & ~((1u << 30) | (1u << 0) | (1u << 18)));
}

// The writer merges its fields into the stored image instead of building the word from zero. For
// 0xA118, image 0x00FF00F0 with penalty 18 in the top byte and bit 0 gives 0x12FF00F1.
TEST_F(MeRegs, ImagesKeepTheBitsTheWriterDoesNotOwn) {
  ctx()->me_state.reg_a117[1] = 0x00FF00F0;
  ctx()->me_state.reg_a500[2] = 0xFFFF0000;
  const auto w = write();
  EXPECT_EQ(w.at(0xA118), 0x12FF00F1u);
  EXPECT_EQ(w.at(0xA510), 0xFFFF3111u);
}

// Without the host record the writer gives up before its first register, so even the registers
// that ignore the mask stay unwritten, and exactly one log line is left.
TEST_F(MeRegs, MissingHostRecordStopsTheWriter) {
  cvx_host::frc_record_set_missing(true);
  kernel_host::log_clear();
  const auto w = write();
  // Restored before the checks, because a fatal assertion would leave the function early and keep
  // the record missing.
  cvx_host::frc_record_set_missing(false);
  EXPECT_TRUE(w.empty());
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0], "frc_data_alg: init failed");
}

// The smoothing enable is 0 in the context, so bit 30 of 0xA100 can only come from the game-mode
// value in the host record.
TEST_F(MeRegs, GameModeForcesVectorSmoothingOn) {
  rec().game_mode = 0x80;
  ctx()->me_state.me_output.me_lpf_en = 0;
  const auto w = write();
  EXPECT_EQ(w.at(0xA100), 1u << 30);
}

// ---- candidate vectors ----

struct gate_case {
  const char* name;
  uint32_t a830, a794, dtl;
  uint8_t valid;
  uint32_t a54a;
};

class Gate : public MeRegs, public ::testing::WithParamInterface<gate_case> {};

// The second global candidate depends on the counts. With cnt_a830 up to cnt_a794 it copies the
// vector and flag. Above that the vector is zero, and the flag is set only if the global vector is
// valid and cnt_a830 is more than half of gmv_dtl_cnt.
TEST_P(Gate, GatedCandidate) {
  const gate_case& c = GetParam();
  frc_alg_data* x = ctx();
  // Packed as x in 13 bits from bit 16, the flag in bit 15 and y in the low 12 bits; x -3 becomes
  // 0x1FFD.
  x->scene_dae_ro.gmv = {-3, 5};
  x->scene_dae_ro.gmv_valid = c.valid;
  x->scene_dae_ro_2.cnt_a830 = c.a830;
  x->scene_dae_ro_2.cnt_a794 = c.a794;
  x->scene_dae_ro_2.gmv_dtl_cnt = c.dtl;
  cand_(x);
  EXPECT_EQ(x->me_state.reg_a54a, c.a54a);
  // The first global candidate always carries the vector and its flag.
  EXPECT_EQ(x->me_state.reg_a548, (uint32_t{c.valid} << 15) | (0x1FFDu << 16) | 5u);
}

// The half limit is strict: 101 against 200 is over half and sets bit 15, while 101 against 202 is
// exactly half and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gate,
    ::testing::Values(gate_case{"EqualCountsCopy", 100, 100, 10, 1, (1u << 15) | (0x1FFDu << 16) | 5u},
                      gate_case{"SmallerCountCopyInvalid", 50, 100, 10, 0, (0x1FFDu << 16) | 5u},
                      gate_case{"LargerCountOverHalf", 101, 100, 200, 1, 1u << 15},
                      gate_case{"LargerCountExactlyHalf", 101, 100, 202, 1, 0},
                      gate_case{"LargerCountInvalid", 101, 100, 10, 0, 0}),
    case_name());

// The candidates carry the ME readout as the scene statistics hold it (resolution class 4:
// x 4 / 3, y 9 / 8), not shifted by the ME downscale of 0xE81B.
TEST_F(MeRegs, CandidatesTakeTheSceneReadoutBeforeTheDownscaleShift) {
  auto ro = symbol<ctx_fn>("frc_scene_detect_dae_ro");
  ASSERT_NE(ro, nullptr);
  frc_alg_data* x = ctx();
  x->glb_state.in_resolution = 4;
  // A non-zero shift is needed for the check to mean anything: with 0, shifted and unshifted
  // vectors would be equal.
  poke(0xE81B, (1u << 16) | (1u << 12));        // downscale shift 1 both ways
  poke(0xA790, (30u << 16) | (1u << 12) | 16u);  // x 30, valid, y 16
  poke(0xA792, (0x1FFAu << 16) | 8u);             // x -6, y 8
  // Regions are 4 registers apart in the readout, so region 5 is read at 0xA814 and 0xA815, yet
  // its candidates go to the index 5 images. 0xFF8 is -8 in 12 bits.
  poke(0xA800 + 4 * 5, (3u << 16) | 0xFF8u);      // region 5 first vector: x 3, y -8
  poke(0xA801 + 4 * 5, (9u << 16) | 24u);         // region 5 second vector: x 9, y 24
  // Equal counts select the copying branch, so 0xA54A is expected to match 0xA548.
  poke(0xA794, 0);
  poke(0xA830, 0);
  // Order matters: the readout fills the scene statistics that the candidate step then packs.
  ro(x);
  cand_(x);
  // 30 x 4 / 3 = 40, 16 x 9 / 8 = 18; -6 x 4 / 3 = -8, 8 x 9 / 8 = 9.
  EXPECT_EQ(x->me_state.reg_a548, (40u << 16) | (1u << 15) | 18u);
  EXPECT_EQ(x->me_state.reg_a54a, (40u << 16) | (1u << 15) | 18u);
  // The second global vector carries no flag: bit 15 stays clear, unlike in the two words above.
  EXPECT_EQ(x->me_state.reg_a549, (((0u - 8u) & 0x1FFFu) << 16) | 9u);
  // 3 x 4 / 3 = 4, -8 x 9 / 8 = -9; 9 x 4 / 3 = 12, 24 x 9 / 8 = 27.
  EXPECT_EQ(x->me_state.reg_a554[5], (4u << 16) | ((0u - 9u) & 0xFFFu));
  EXPECT_EQ(x->me_state.reg_a555[5], (12u << 16) | 27u);
}

TEST_F(MeRegs, RegionCandidatesFromBothRegionVectors) {
  frc_alg_data* x = ctx();
  x->scene_dae_ro.gmv_2nd = {7, -1};
  for (int k = 0; k < 12; ++k) {
    // Each region gets its own values with signs mixed over x and y, so swapped regions, vectors
    // or axes would show. For k = 3 the words are 0x0003FFFD in 0xA55A and 0x1FFC0067 in 0xA55B.
    x->scene_dae_ro_2.region_mv[0][k] = {k, -k};
    x->scene_dae_ro_2.region_mv[1][k] = {-k - 1, k + 100};
  }
  cand_(x);
  const auto w = write();
  EXPECT_EQ(w.at(0xA549), (7u << 16) | 0xFFFu);
  for (uint32_t k = 0; k < 12; ++k) {
    EXPECT_EQ(w.at(0xA554 + 2 * k), (k << 16) | ((0u - k) & 0xFFFu)) << k;
    EXPECT_EQ(w.at(0xA555 + 2 * k), (((0u - k - 1) & 0x1FFFu) << 16) | (k + 100)) << k;
  }
}

// ---- region geometry ----

struct size_case {
  const char* name;
  uint32_t e819, e81a;
  uint32_t e628, e60f;
};

class RegionSize : public MeRegs, public ::testing::WithParamInterface<size_case> {};

TEST_P(RegionSize, GridAndScaleImages) {
  const size_case& c = GetParam();
  // Start and end are inclusive positions, x in the high half and y in the low half: 0 to 959 by 0
  // to 539.
  poke(0xA10A, (0u << 16) | 0u);
  poke(0xA10B, (959u << 16) | 539u);
  poke(0xE819, c.e819);
  poke(0xE81A, c.e81a);
  ctx()->region_fb_state.reg_e628 = 0;
  ctx()->region_fb_state.reg_e60f = 1;  // bit 0 belongs to region fallback and stays
  size_(ctx());
  // (959 + 5) / 6 = 160 and (539 + 3) / 4 = 135.
  EXPECT_EQ(ctx()->region_fb_state.reg_a111, (160u << 8) | 135u);
  EXPECT_EQ(ctx()->region_fb_state.reg_e628, c.e628);
  EXPECT_EQ(ctx()->region_fb_state.reg_e60f, c.e60f | 1u);
}

// Sizes are end - start + 1, so Mixed is 1299 - 100 + 1 = 1200 wide. Both axes share one shift,
// and the factors lie 8 bits apart: for Fhd, shift 16 would give 65536 / 159 = 412, which no
// longer fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionSize,
    ::testing::Values(
        // 3840 / 12 = 320, 2160 / 8 = 270: shift 16, 65536 / 319 = 205, 65536 / 269 = 243.
        size_case{"Uhd", 3839u << 16, 2159u << 16, (12u << 28) | (320u << 16) | (8u << 12) | 270u,
                  (16u << 24) | (205u << 16) | (243u << 8)},
        // 1920 / 12 = 160, 1080 / 8 = 135: shift 15, 32768 / 159 = 206, 32768 / 134 = 244.
        size_case{"Fhd", 1919u << 16, 1079u << 16, (12u << 28) | (160u << 16) | (8u << 12) | 135u,
                  (15u << 24) | (206u << 16) | (244u << 8)},
        // 1200 / 12 = 100 but 600 / 8 = 75: shift 14, 16384 / 99 = 165, 16384 / 74 = 221.
        size_case{"Mixed", (1299u << 16) | 100u, (699u << 16) | 100u, (12u << 28) | (100u << 16) | (8u << 12) | 75u,
                  (14u << 24) | (165u << 16) | (221u << 8)},
        // Cells of one pixel: shift 13, the zero divisors give 0.
        size_case{"Tiny", 11u << 16, 7u << 16, (12u << 28) | (1u << 16) | (8u << 12) | 1u, 13u << 24}),
    case_name());

// ---- random-update strengths ----

struct strength_case {
  const char* name;
  uint32_t enable;  // 0xA30D
  int32_t level;
  uint32_t clip;
  std::map<uint32_t, uint32_t> words;  // registers written, every other one untouched
};

class Strength : public MeRegs, public ::testing::WithParamInterface<strength_case> {};

// Enable bits run opposite to the slots: bit 3 is 0xA310 and bit 0 is 0xA313. The map comparison
// is exact, so a write to a disabled slot fails.
TEST_P(Strength, EnabledSlotsOnly) {
  const strength_case& c = GetParam();
  poke(0xA30D, c.enable);
  // The enables of the other two instances are off, leaving only 0xA310 to 0xA313 open to writes.
  poke(0xA31F, 0);
  poke(0xA331, 0);
  cvx_host::reg_write_log_clear();
  strength_(c.level, c.clip);
  std::map<uint32_t, uint32_t> got;
  for (const auto& w : cvx_host::reg_write_log()) got[w.reg] = w.result;
  EXPECT_EQ(got, c.words);
}

// The level is added to each base nibble before clipping: 0x11111132 at level 3 gives 0x44444465.
// The lower limit of 1 wins over the clip, so clip 0 still gives ones, as does level -20.
INSTANTIATE_TEST_SUITE_P(
    Cases, Strength,
    ::testing::Values(
        // Slots 0 and 3 by bits 3 and 0; nibbles 7..0 = base clipped to 1..15.
        strength_case{"Enable9", 0x9, 0, 15, {{0xA310, 0x11111132}, {0xA313, 0x11111122}}},
        strength_case{"Level3",
                      0xF,
                      3,
                      15,
                      {{0xA310, 0x44444465}, {0xA311, 0x444487BB}, {0xA312, 0x44444455}, {0xA313, 0x44444455}}},
        strength_case{"ClipZeroGivesOne",
                      0xF,
                      0,
                      0,
                      {{0xA310, 0x11111111}, {0xA311, 0x11111111}, {0xA312, 0x11111111}, {0xA313, 0x11111111}}},
        strength_case{"LevelMinus20", 0x4, -20, 15, {{0xA311, 0x11111111}}},
        strength_case{"ClipSix", 0x4, 10, 6, {{0xA311, 0x66666666}}}, strength_case{"NoneEnabled", 0, 0, 15, {}}),
    case_name());

// The three instances share base nibbles but not enables. Bit 3 of 0xA31F opens 0xA322 with the
// word of 0xA310, and bit 0 of 0xA331 opens 0xA337 with the word of 0xA313.
TEST_F(MeRegs, StrengthInstancesUseTheirOwnEnableAndRegisters) {
  poke(0xA30D, 0);
  poke(0xA31F, 0x8);
  poke(0xA331, 0x1);
  cvx_host::reg_write_log_clear();
  strength_(0, 15);
  std::map<uint32_t, uint32_t> got;
  for (const auto& w : cvx_host::reg_write_log()) got[w.reg] = w.result;
  EXPECT_EQ(got, (std::map<uint32_t, uint32_t>{{0xA322, 0x11111132}, {0xA337, 0x11111122}}));
}

// ---- game mode ----

TEST_F(MeRegs, GameModeBitsInOrder) {
  cvx_host::reg_write_log_clear();
  game_();
  struct bit {
    uint32_t reg, lsb, value;
  };
  // Most bits are cleared; bit 30 of 0xA100, bit 12 of 0xA500 and bit 29 of 0xA180 are set. The
  // sequence is part of the check, so reordering the writes in the function means reordering this
  // list.
  const std::vector<bit> expect = {
      {0xA128, 31, 0}, {0xA128, 30, 0}, {0xA136, 31, 0}, {0xA136, 30, 0}, {0xA138, 18, 0}, {0xA538, 31, 0},
      {0xA100, 30, 1}, {0xA500, 13, 0}, {0xA500, 12, 1}, {0xA508, 13, 0}, {0xA508, 12, 0}, {0xA510, 13, 0},
      {0xA510, 12, 0}, {0xA505, 28, 0}, {0xA50D, 28, 0}, {0xA515, 28, 0}, {0xA522, 29, 0}, {0xA522, 28, 0},
      {0xA533, 25, 0}, {0xA534, 25, 0}, {0xA535, 25, 0}, {0xA575, 0, 0},  {0xA575, 1, 0},  {0xA575, 2, 0},
      {0xA180, 29, 1},
  };
  const auto& log_w = cvx_host::reg_write_log();
  // Fatal, since the loop indexes the log by the positions of the expected list.
  ASSERT_EQ(log_w.size(), expect.size());
  for (std::size_t i = 0; i < expect.size(); ++i) {
    // Each change must be a one-bit field write; a whole-word write would fail even if it left the
    // same register value.
    EXPECT_EQ(log_w[i].kind, cvx_host::write_kind::bits) << i;
    EXPECT_EQ(log_w[i].reg, expect[i].reg) << i;
    EXPECT_EQ(log_w[i].lsb, expect[i].lsb) << i;
    EXPECT_EQ(log_w[i].width, 1u) << i;
    EXPECT_EQ(log_w[i].value, expect[i].value) << i;
  }
}

// ---- capture ----

class MeCapture : public VelmocHost {};

// Loads the module itself, then spoils the images and runs the re-initialisation callback from the
// host record. Captured images must match the registers again, while the region bit images must
// return to 0.
TEST_F(MeCapture, InitialisationCapturesImagesAndWritesTheRegionBitImages) {
  int rv = 0;
  ASSERT_NE(load(&rv), nullptr);
  ASSERT_EQ(rv, 0);
  frc_alg_data* c = ctx();
  EXPECT_EQ(c->region_fb_state.region_rows, 4);
  EXPECT_EQ(c->region_fb_state.region_cols, 6);
  // Images drifted from the hardware; a re-initialisation takes them from the registers again.
  struct image {
    uint32_t reg;
    uint32_t* at;
  };
  // Array images are sampled at one element each, mostly the last, so a capture loop that stops
  // short is noticed: 0xA56A and 0xA56B belong to region 11.
  const std::vector<image> images = {
      {0xA117, &c->me_state.reg_a117[0]}, {0xA535, &c->me_state.reg_a533[2]}, {0xA544, &c->me_state.reg_a53e[2]},
      {0xA510, &c->me_state.reg_a500[2]}, {0xA515, &c->me_state.reg_a505[2]}, {0xA538, &c->me_state.reg_a538},
      {0xA54A, &c->me_state.reg_a54a},    {0xA56A, &c->me_state.reg_a554[11]}, {0xA56B, &c->me_state.reg_a555[11]},
      {0xA111, &c->region_fb_state.reg_a111}, {0xE628, &c->region_fb_state.reg_e628},
      {0xE60F, &c->region_fb_state.reg_e60f}, {0xE60A, &c->fb_state.reg_e60a}, {0xE60E, &c->me_state.reg_e60e},
      {0xA138, &c->me_state.reg_a138},    {0xA136, &c->me_state.reg_a136},
  };
  // 0xA56B is outside the defaults table: its value survives into the capture.
  cvx_host::reg_poke(0xA56B, 0x0ABC0DEF);
  for (const image& i : images) *i.at = 0xDEADBEEF;
  // Kept out of the list above because this image is reset to 0, not read from its register.
  c->me_state.reg_a56d[2] = 0xFF;
  cvx_host::reg_write_log_clear();
  ASSERT_NE(rec().reinit_cb, nullptr);
  rec().reinit_cb(&rec());
  // Compared with the registers as they stand after the callback, because the defaults table may
  // have rewritten them on the way.
  for (const image& i : images) EXPECT_EQ(*i.at, cvx_host::reg_value(i.reg)) << std::hex << i.reg;
  EXPECT_EQ(c->me_state.reg_a555[11], 0x0ABC0DEFu);
  // The region bit images restart empty and go out to rows 0 to 3 at once.
  std::vector<uint32_t> rows;
  for (const auto& w : cvx_host::reg_write_log())
    if (w.reg >= 0xA56D && w.reg <= 0xA570 && w.kind == cvx_host::write_kind::by_cpu) rows.push_back(w.reg);
  // The last four are the capture's, after the defaults table's own 0xA56D.
  ASSERT_GE(rows.size(), 4u);
  // Needs the size check above, as end() - 4 would be out of range on a shorter list. It also
  // fixes the order, row 0 first.
  EXPECT_EQ(std::vector<uint32_t>(rows.end() - 4, rows.end()), (std::vector<uint32_t>{0xA56D, 0xA56E, 0xA56F, 0xA570}));
  EXPECT_EQ(cvx_host::reg_value(0xA56F), 0u);
  EXPECT_EQ(c->me_state.reg_a56d[2], 0u);
}

}  // namespace
}  // namespace velmoc_test
