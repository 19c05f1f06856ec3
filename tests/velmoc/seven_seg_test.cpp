// Seven-segment overlay: cell packing, positions, digit size and the register set written.
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

using seg_fn = void (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

class SevenSeg : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);  // class 3: digit size 0x1505
    show = symbol<seg_fn>("update_seg_7_show");
    ASSERT_NE(show, nullptr);
    // Drops the writes made by configure, so a test that counts entries sees only those of its own
    // show calls.
    cvx_host::reg_write_log_clear();
  }
  // The eleven overlay words as last written, in register order.
  std::vector<uint32_t> words() {
    // Reads the registers rather than the log, so clearing the log doesn't affect it. Word 0 is
    // 0xE629 and word 10 is 0xE633.
    std::vector<uint32_t> w;
    for (uint32_t k = 0; k < 11; ++k) w.push_back(reg(0xE629 + k));
    return w;
  }
  seg_fn show = nullptr;
};

// Position fields with force_7_flag_move 0 and the class-3 digit size, no cell shown.
std::vector<uint32_t> blank() { return {0x00010000, 0, 0, 0, 0, 0x02000000, 0, 0, 0x03000000, 0, 0x1505}; }

TEST_F(SevenSeg, WritesAllElevenWordsInOrder) {
  show(1, 1, 1, 2, 5);
  const auto& log = cvx_host::reg_write_log();
  ASSERT_EQ(log.size(), 11u);
  for (uint32_t k = 0; k < 11; ++k) {
    EXPECT_EQ(log[k].reg, 0xE629 + k);
    EXPECT_EQ(log[k].kind, cvx_host::write_kind::reg);
  }
  std::vector<uint32_t> want = blank();
  // A cell byte is 0x80 for shown, the attribute in bits 4-6 and the digit in bits 0-3: 0x80 | 2
  // << 4 | 5 = 0xA5.
  want[0] |= 0xA500;  // show, attribute 2, digit 5 in row 1 column 1
  EXPECT_EQ(words(), want);
}

struct cell_case {
  const char* name;
  uint32_t row, col;
  int word;
  uint32_t shift;
};

class SevenSegCell : public SevenSeg, public ::testing::WithParamInterface<cell_case> {};

// Cells fill bytes from the high end of a word down. Rows 1 and 2 run on from the low half of word
// 0, while rows 3 and 4 restart in the low halves of words 5 and 8. Row 2 column 5 is byte 2 + 8 +
// 4 = 14, hence word 3, shift 8.
TEST_P(SevenSegCell, LandsInItsByte) {
  const cell_case& c = GetParam();
  show(1, c.row, c.col, 6, 0xC);
  std::vector<uint32_t> want = blank();
  want[c.word] |= 0xECu << c.shift;
  EXPECT_EQ(words(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, SevenSegCell,
    ::testing::Values(cell_case{"r1c2", 1, 2, 0, 0}, cell_case{"r1c3", 1, 3, 1, 24}, cell_case{"r1c6", 1, 6, 1, 0},
                      cell_case{"r1c7", 1, 7, 2, 24}, cell_case{"r1c8", 1, 8, 2, 16}, cell_case{"r2c1", 2, 1, 2, 8},
                      cell_case{"r2c2", 2, 2, 2, 0}, cell_case{"r2c5", 2, 5, 3, 8}, cell_case{"r2c8", 2, 8, 4, 16},
                      cell_case{"r3c1", 3, 1, 5, 8}, cell_case{"r3c4", 3, 4, 6, 16}, cell_case{"r3c7", 3, 7, 7, 24},
                      cell_case{"r4c2", 4, 2, 8, 0}, cell_case{"r4c6", 4, 6, 9, 0}, cell_case{"r4c8", 4, 8, 10, 16}),
    case_name());

// Row 4 column 8 shares word 10 with the digit size, so these values also show that 0x1505
// survives setting and clearing the cell.
TEST_F(SevenSeg, DigitAndAttributeAreMasked) {
  show(1, 4, 8, 9, 0x1F);  // attribute 9 shows as 1, digit 0x1F as F
  EXPECT_EQ(words()[10], 0x009F1505u);
  show(0, 4, 8, 0, 0);  // cleared
  EXPECT_EQ(words()[10], 0x00001505u);
  show(3, 4, 8, 0, 1);  // only bit 0 of show counts
  EXPECT_EQ(words()[10], 0x00811505u);
}

TEST_F(SevenSeg, PositionOutsideTheGridChangesNoCell) {
  show(1, 2, 3, 1, 7);
  cvx_host::reg_write_log_clear();
  show(1, 0, 3, 1, 1);
  show(1, 2, 9, 1, 1);
  show(1, 5, 1, 1, 1);
  show(1, 2, 0, 1, 1);
  // Each of the four rejected calls still writes all eleven words, 4 * 11 = 44, and the 7 shown
  // earlier at row 2 column 3 must remain.
  EXPECT_EQ(cvx_host::reg_write_log().size(), 44u);
  std::vector<uint32_t> want = blank();
  want[3] |= 0x97000000u;
  EXPECT_EQ(words(), want);
}

TEST_F(SevenSeg, PositionNibblesFollowTheMoveSetting) {
  ctx()->g_stfrcglb_para.force_7_flag_move = 15;
  show(1, 1, 1, 0, 0);
  const auto w = words();
  // The low half is masked off because it holds the cell just shown. The second nibbles of words 5
  // and 8 are the setting plus 2 and plus 3, modulo 16: 17 gives 1 and 18 gives 2.
  EXPECT_EQ(w[0] & 0xFFFF0000u, 0xFFF00000u);  // 15, 15, 15 and (15 + 1) mod 16
  EXPECT_EQ(w[5], 0xF1000000u);
  EXPECT_EQ(w[8], 0xF2000000u);
  ctx()->g_stfrcglb_para.force_7_flag_move = 0x37;  // only the low nibble counts
  show(1, 1, 1, 0, 0);
  EXPECT_EQ(words()[0] & 0xFFFF0000u, 0x77780000u);
}

TEST_F(SevenSeg, ShadowIsTheReferenceNotTheHardware) {
  // Sets the first and last overlay registers behind the function's back. A read-modify-write of
  // the hardware would carry these ones into the result.
  poke(0xE629, 0xFFFFFFFFu);
  poke(0xE633, 0xFFFFFFFFu);
  show(1, 3, 2, 0, 4);
  std::vector<uint32_t> want = blank();
  want[5] |= 0x84;
  EXPECT_EQ(words(), want);
}

struct size_case {
  const char* name;
  uint16_t w, h;
  uint32_t size;
};

class SevenSegSize : public SevenSeg, public ::testing::WithParamInterface<size_case> {};

TEST_P(SevenSegSize, FollowsTheResolutionClass) {
  const size_case& c = GetParam();
  configure(c.w, c.h, 0);
  // Row 0 lies outside the grid, so no cell is set, the upper half of word 10 stays zero and the
  // whole word can be compared with the size.
  show(1, 0, 0, 0, 0);
  EXPECT_EQ(words()[10], c.size);
}

INSTANTIATE_TEST_SUITE_P(Classes, SevenSegSize,
                         ::testing::Values(size_case{"class1", 3840, 2160, 0x2A0A}, size_case{"class2", 3840, 1080, 0x2A0A},
                                           size_case{"class3", 1920, 1080, 0x1505}, size_case{"class4", 1440, 960, 0x1204},
                                           size_case{"class5", 1280, 720, 0x0C03}, size_case{"class6", 720, 480, 0x0802}),
                         case_name());

}  // namespace
}  // namespace velmoc_test
