// Seven-segment overlay: cell format and placement, per-frame hiding, and the digit pages.
#include "seg7.h"
#include "weavix_fixture.h"

namespace weavix_test {
namespace {

// The arguments are shown, row, column, attribute, value and the register access table; rows and
// columns count from 1.
typedef void (*cell_fn)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const reg_ops*);

class Seg7 : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    cell_ = reinterpret_cast<cell_fn>(kernel_host::module_symbol(mod_, "update_seg_7_show"));
    ASSERT_NE(cell_, nullptr);
  }
  cell_fn cell_ = nullptr;
};

struct cell_case {
  uint32_t row, column;
  uint32_t reg, start;
};

class CellPosition : public Seg7, public ::testing::WithParamInterface<cell_case> {};

// 26 is 0x1a, and four bits keep 0xa. With the shown bit 0x80 and attribute 3 shifted to 0x30 the
// byte is 0xba. It goes out as one eight-bit field, so the other cells in the same register keep
// their contents.
TEST_P(CellPosition, WritesEightBitsAtTheCell) {
  const cell_case& c = GetParam();
  cell_(1, c.row, c.column, 3, 26, ops());  // 26 shows digit 0xa
  ASSERT_EQ(writes().size(), 1u);
  const auto& w = writes()[0];
  EXPECT_TRUE(w.bits);
  EXPECT_EQ(w.reg, c.reg);
  EXPECT_EQ(w.start, c.start);
  EXPECT_EQ(w.count, 8u);
  EXPECT_EQ(w.value, 0x80u | 0x30u | 0xau);
}

// The layout has no single stride. 0xd528 is shared by row 1 columns 7 and 8 in its upper half and
// row 2 columns 1 and 2 in its lower half, and the last two cells of row 2 run backwards, column 7
// at bit 24 and column 8 at bit 16.
INSTANTIATE_TEST_SUITE_P(
    Grid, CellPosition,
    ::testing::Values(cell_case{1, 1, 0xd526, 16}, cell_case{1, 2, 0xd526, 24}, cell_case{1, 3, 0xd527, 0},
                      cell_case{1, 4, 0xd527, 8}, cell_case{1, 5, 0xd527, 16}, cell_case{1, 6, 0xd527, 24},
                      cell_case{1, 7, 0xd528, 16}, cell_case{1, 8, 0xd528, 24}, cell_case{2, 1, 0xd528, 0},
                      cell_case{2, 2, 0xd528, 8}, cell_case{2, 3, 0xd529, 0}, cell_case{2, 4, 0xd529, 8},
                      cell_case{2, 5, 0xd529, 16}, cell_case{2, 6, 0xd529, 24}, cell_case{2, 7, 0xd52a, 24},
                      cell_case{2, 8, 0xd52a, 16}));

TEST_F(Seg7, CellByteFormat) {
  cell_(0, 1, 1, 9, 0x1f, ops());  // hidden, attribute kept to three bits, value to four
  cell_(1, 1, 1, 7, 15, ops());
  ASSERT_EQ(writes().size(), 2u);
  EXPECT_EQ(writes()[0].value, 0x1fu);  // (9 x 16) & 0x70 = 0x10, digit 0xf
  EXPECT_EQ(writes()[1].value, 0xffu);
}

TEST_F(Seg7, OutsideTheGridWritesNothing) {
  // The limits are 2 rows and 8 columns counted from 1, so one past the end and 0 are both tried
  // for each. Nothing may be written, since no register field belongs to such a cell.
  cell_(1, 3, 1, 1, 1, ops());
  cell_(1, 0, 1, 1, 1, ops());
  cell_(1, 1, 9, 1, 1, ops());
  cell_(1, 1, 0, 1, 1, ops());
  EXPECT_TRUE(writes().empty());
}

TEST_F(Seg7, AnalysisCalcFirstHidesEveryCell) {
  hw_init_default();
  cvx_host::di_frame f(0, 0);
  set_sizes(f);
  ASSERT_EQ(table_->dae_calc(&f.dae, ops()), 0);
  // The shown bit is bit 7 of a cell's byte, so the cell at bit 24 of 0xd526 has it at 31. The
  // writes go register by register from the top byte down, not in row and column order.
  const std::pair<uint32_t, uint32_t> expect[16] = {
      {0xd526, 31}, {0xd526, 23}, {0xd527, 31}, {0xd527, 23}, {0xd527, 15}, {0xd527, 7}, {0xd528, 31}, {0xd528, 23},
      {0xd528, 15}, {0xd528, 7},  {0xd529, 31}, {0xd529, 23}, {0xd529, 15}, {0xd529, 7}, {0xd52a, 31}, {0xd52a, 23}};
  // The calc may write other registers afterwards, so the log is only required to hold at least
  // these sixteen.
  ASSERT_GE(writes().size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_TRUE(writes()[i].bits);
    EXPECT_EQ(writes()[i].reg, expect[i].first) << i;
    EXPECT_EQ(writes()[i].start, expect[i].second) << i;
    EXPECT_EQ(writes()[i].count, 1u);
    EXPECT_EQ(writes()[i].value, 0u);
  }
}

// Cell value (low four bits) and attribute last written to (row, column).
struct drawn {
  uint32_t attribute, digit;
};
// Reads a cell back from the register's present value, not from the log, and fails the test if the
// cell is hidden. A byte of 0xa4 gives attribute 2 and digit 4. The row must be 1 or 2 and the
// column 1 to 8, because they index the table unchecked.
drawn cell_at(uint32_t row, uint32_t column) {
  static const std::pair<uint32_t, uint32_t> pos[2][8] = {
      {{0xd526, 16}, {0xd526, 24}, {0xd527, 0}, {0xd527, 8}, {0xd527, 16}, {0xd527, 24}, {0xd528, 16}, {0xd528, 24}},
      {{0xd528, 0}, {0xd528, 8}, {0xd529, 0}, {0xd529, 8}, {0xd529, 16}, {0xd529, 24}, {0xd52a, 24}, {0xd52a, 16}}};
  const auto& p = pos[row - 1][column - 1];
  const uint32_t byte = (cvx_host::di_reg_value(p.first) >> p.second) & 0xffu;
  EXPECT_TRUE(byte & 0x80u) << row << "," << column;
  return {(byte >> 4) & 7u, byte & 0xfu};
}

class NrPages : public Seg7 {
 protected:
  void draw(uint8_t mode) {
    nr.fw_nr_7_flag_mode = mode;
    nr_add_7(&slot, &di, &nr, &tnr1, &ne, ops());
  }
  void SetUp() override {
    Seg7::SetUp();
    nr_add_7 = reinterpret_cast<decltype(nr_add_7)>(kernel_host::module_symbol(mod_, "nr_add_7_seg"));
    ASSERT_NE(nr_add_7, nullptr);
    const uint8_t nrl[8] = {123, 45, 6, 99, 10, 0, 255, 31};
    const uint8_t mel[8] = {7, 17, 27, 37, 47, 57, 67, 77};
    std::memcpy(slot.nr_noise_level, nrl, 8);
    std::memcpy(slot.me_noise_level, mel, 8);
  }
  void (*nr_add_7)(const nr_frame_state*, const di_frame_state*, const nr_core_param*, const tnr1_core_param*,
                   const ne_core_param*, const reg_ops*) = nullptr;
  nr_frame_state slot{};
  di_frame_state di{};
  nr_core_param nr{};
  tnr1_core_param tnr1{};
  ne_core_param ne{};
};

TEST_F(NrPages, PageOneShowsFrameDifferenceFlagsAndApl) {
  di.dif02_dae[5] = 4059172;  // eight digits 04059172
  slot.sc_flag_int = 1;
  slot.still_flag = 0;
  slot.apl_flag = 1;
  tnr1.glb_apl8 = 203;
  draw(1);
  const uint32_t digits[8] = {0, 4, 0, 5, 9, 1, 7, 2};
  for (uint32_t c = 1; c <= 8; ++c) {
    EXPECT_EQ(cell_at(1, c).digit, digits[c - 1]) << c;
    EXPECT_EQ(cell_at(1, c).attribute, 2u);
  }
  EXPECT_EQ(cell_at(2, 1).digit, 1u);
  EXPECT_EQ(cell_at(2, 2).digit, 0u);
  EXPECT_EQ(cell_at(2, 3).digit, 1u);
  EXPECT_EQ(cell_at(2, 3).attribute, 2u);
  // Columns 5 to 8 show glb_apl8 as four decimal digits, 203 becoming 0, 2, 0 and 3, with
  // attribute 3 where the flags use 2.
  EXPECT_EQ(cell_at(2, 5).digit, 0u);
  EXPECT_EQ(cell_at(2, 5).attribute, 3u);
  EXPECT_EQ(cell_at(2, 6).digit, 2u);
  EXPECT_EQ(cell_at(2, 7).digit, 0u);
  EXPECT_EQ(cell_at(2, 8).digit, 3u);
  // Eight digits, three flags and four level digits make the fifteen.
  EXPECT_EQ(writes().size(), 15u);  // column 4 of row 2 is not drawn
}

TEST_F(NrPages, PagesTwoAndThreeShowTwoDigitsPerBand) {
  draw(2);
  // 123 shows 12 (0xc) and 3; 255 shows 25 (0x9) and 5.
  const uint32_t row1[8] = {0xc, 3, 4, 5, 0, 6, 9, 9};
  // These are the levels 10, 0, 255 and 31. The first cell is the level divided by 10 and cut to
  // four bits, the second its remainder, so a level of 160 or more loses part of its tens.
  const uint32_t row2[8] = {1, 0, 0, 0, 25 & 0xf, 5, 3, 1};
  for (uint32_t c = 1; c <= 8; ++c) {
    EXPECT_EQ(cell_at(1, c).digit, row1[c - 1]) << c;
    EXPECT_EQ(cell_at(2, c).digit, row2[c - 1]) << c;
    EXPECT_EQ(cell_at(1, c).attribute, 1u);
  }
  // The registers are reset first, so a cell that page 3 left out could not pass with the digit
  // and shown bit of page 2.
  cvx_host::di_regs_reset();
  draw(3);
  const uint32_t me1[8] = {0, 7, 1, 7, 2, 7, 3, 7};
  for (uint32_t c = 1; c <= 8; ++c) EXPECT_EQ(cell_at(1, c).digit, me1[c - 1]) << c;
  EXPECT_EQ(cell_at(2, 7).digit, 7u);
  EXPECT_EQ(cell_at(2, 8).digit, 7u);
}

TEST_F(NrPages, PageFourAndOtherModes) {
  ne.ai_tnr_glb_gain_pp = 16;
  draw(4);
  EXPECT_EQ(writes().size(), 6u);
  // nr_noise_level[0] at 123, me_noise_level[0] at 7 and the gain of 16 take two cells each, in
  // that order.
  const uint32_t row1[6] = {0xc, 3, 0, 7, 1, 6};
  for (uint32_t c = 1; c <= 6; ++c) EXPECT_EQ(cell_at(1, c).digit, row1[c - 1]) << c;
  cvx_host::di_reg_logs_clear();
  draw(0);
  draw(5);
  EXPECT_TRUE(writes().empty());
}

TEST_F(Seg7, MotionAndFilmFeeders) {
  auto motion = reinterpret_cast<void (*)(const di_param*, const reg_ops*)>(
      kernel_host::module_symbol(mod_, "motion_add_7_seg"));
  auto film = reinterpret_cast<void (*)(const di_frame_state*, const di_film_param*, const reg_ops*)>(
      kernel_host::module_symbol(mod_, "film_add_7_seg"));
  ASSERT_NE(motion, nullptr);
  ASSERT_NE(film, nullptr);
  di_param di{};
  di.fw_mot_state[1] = 5;
  di.fw_mot_state[2] = 1;
  di.fw_mot_state[3] = 7;
  motion(&di, ops());
  EXPECT_TRUE(writes().empty());  // enable off
  di.fw_motion_7_flag_en = 1;
  motion(&di, ops());
  EXPECT_EQ(cell_at(2, 1).digit, 5u);
  EXPECT_EQ(cell_at(2, 2).digit, 1u);
  EXPECT_EQ(cell_at(2, 3).digit, 7u);
  EXPECT_EQ(cell_at(2, 3).attribute, 1u);

  cvx_host::di_regs_reset();
  di_frame_state slot{};
  di_film_param fp{};
  slot.film.weave_mode = 1;
  slot.film.blend_mode = 2;
  fp.film_7_flag_en = 2;
  fp.film_mode = 0;
  fp.sim_film22 = 1;
  fp.film_me_phase = 1;
  fp.film_mix = 3;
  cvx_host::di_reg_preset(0xd401, 0xffffff2bu);  // bits 0..5: 0x2b, shown as 0xb
  film(&slot, &fp, ops());
  EXPECT_EQ(cell_at(1, 1).digit, 0u);
  EXPECT_EQ(cell_at(1, 3).digit, 1u);
  EXPECT_EQ(cell_at(1, 4).digit, 1u);  // film mode 0: the similar-film flag
  EXPECT_EQ(cell_at(1, 5).digit, 1u);
  EXPECT_EQ(cell_at(1, 6).digit, 0xbu);
  EXPECT_EQ(cell_at(1, 7).digit, 3u);
  EXPECT_EQ(cell_at(1, 7).attribute, 3u);
  // A film mode of 2 turns column 4 from sim_film22 to the blend mode. Their values 1 and 2
  // differ, so the switch can be seen.
  fp.film_mode = 2;
  film(&slot, &fp, ops());
  EXPECT_EQ(cell_at(1, 4).digit, 2u);  // the blend mode
  EXPECT_EQ(cell_at(1, 1).digit, 2u);
}

}  // namespace
}  // namespace weavix_test
