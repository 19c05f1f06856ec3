// The MCDI switch: off for fine detail or a detailed still picture once the condition has held
// for more than five frames with vectors spread over the histogram, off for film, the two HD
// scene patches, the SAD table choice, and the output-site registers of the MCDI.
#include "motion_fixture.h"

namespace weavix_test {
namespace {

// One row of the switch test. The name becomes the test's suffix, so it must be unique and made of
// letters, digits and underscores. The store text is checked by its first character, so it has to
// be "" and not null when there is no setting.
struct mcdi_case {
  const char* name;
  scene s;
  int frames;
  bool film;
  const char* store;  // block 1 text, or ""
  bool on;
};

// Both detail directions get the same value. Everything else keeps the scene defaults, so without
// spread() or still() a case has no vectors, no counts and no frame difference.
scene base(uint16_t nr_w, uint16_t nr_h, uint16_t me_w, uint16_t me_h, int64_t dtl) {
  scene s;
  s.nr_w = nr_w;
  s.nr_h = nr_h;
  s.me_w = me_w;
  s.me_h = me_h;
  s.detail_h = dtl;
  s.detail_v = dtl;
  return s;
}
// Vectors above the histogram threshold (10) in n bins of the given row.
scene spread(scene s, int n, int row = 0) {
  // The 48 bins are four rows of 12, so row 3 with n = 2 fills bins 36 and 37. The sum row * 12 +
  // n must not pass 48. The value 11 is the smallest that lies above the threshold of 10.
  for (int i = 0; i < n; ++i) s.mv_bins[row * 12 + i] = 11;
  return s;
}
// Needs a scene that already has its ME sizes, because the raw difference is worked out from them:
// global motion 100 at 720 x 240 becomes 94 * 720 = 67680. The share of zero vectors is counted in
// whole 64ths: 782 of 1000 gives 50 and leaves the MCDI on, 797 gives 51 and is enough to switch
// it off.
scene still(scene s, int64_t glb_mot, uint32_t tot, uint32_t zmv) {
  s.dif02_raw = raw_glb_mot(glb_mot, s.me_w, s.me_h);
  s.tot_cnt = tot;
  s.zmv_cnt = zmv;
  return s;
}
scene sd_dtl(int64_t dtl) { return base(720, 240, 720, 240, dtl); }
// The ME picture is half as wide as the NR picture here. Detail is scaled by the NR sizes and
// global motion by the ME sizes, so a mix-up of the two shows in the HD cases but not in the SD
// ones, where both are 720 x 240.
scene hd_dtl(int64_t dtl) { return base(1920, 540, 960, 540, dtl); }

class Mcdi : public Motion, public ::testing::WithParamInterface<mcdi_case> {};

TEST_P(Mcdi, SwitchAfterFrames) {
  const mcdi_case& c = GetParam();
  // The setting and the film flag must be in place before the first frame, since the counts build
  // up from frame to frame.
  if (c.store[0] != '\0') {
    ASSERT_GT(store(1, c.store), 0);
  }
  param().film.sim_film22 = c.film ? 1 : 0;
  frames(c.s, c.frames);
  // Off means gain 0 with the row window opened from 0 to 540, on means gain 8 with an empty
  // window. The end is 540 for SD pictures too.
  EXPECT_EQ(slot().mcdi_gain[0], c.on ? 8 : 0);
  EXPECT_EQ(slot().mcdi_ywin_end, c.on ? 0 : 540);
  EXPECT_EQ(slot().mcdi_ywin_start, 0);
  // Only the low byte carries the switched gain; the other three bytes stay 8 in both states.
  EXPECT_EQ(reg(0xd401), c.on ? 0x08080808u : 0x08080800u);
  EXPECT_EQ(field(0xd404, 16, 10), c.on ? 0u : 540u);
  EXPECT_EQ(field(0xd404, 0, 10), 0u);
}

// SD thresholds: fine detail above 4500, still below global motion 170 with more than 50/64 of
// the detail in zero vectors; HD: 2250, 340, and the low-detail limit 1000 instead of 2000.
INSTANTIATE_TEST_SUITE_P(
    Motion, Mcdi,
    ::testing::Values(
        mcdi_case{"sd_fine_detail_5_frames", spread(sd_dtl(4501), 2), 5, false, "", true},
        mcdi_case{"sd_fine_detail_6_frames", spread(sd_dtl(4501), 2), 6, false, "", false},
        mcdi_case{"sd_fine_detail_one_bin", spread(sd_dtl(4501), 1), 6, false, "", true},
        mcdi_case{"sd_fine_detail_bins_in_row_2", spread(sd_dtl(4501), 12, 2), 6, false, "", true},
        mcdi_case{"sd_fine_detail_bins_in_row_3", spread(sd_dtl(4501), 2, 3), 6, false, "", false},
        mcdi_case{"sd_fine_detail_film", sd_dtl(4501), 1, true, "", false},
        mcdi_case{"sd_detail_4500", spread(sd_dtl(4500), 2), 6, false, "", true},
        mcdi_case{"sd_low_detail", spread(sd_dtl(2000), 2), 6, false, "", true},
        mcdi_case{"sd_low_detail_film", sd_dtl(2000), 1, true, "", false},
        mcdi_case{"sd_still_detail_5_frames", still(spread(sd_dtl(3000), 2), 100, 1000, 900), 5, false, "", true},
        mcdi_case{"sd_still_detail_6_frames", still(spread(sd_dtl(3000), 2), 100, 1000, 900), 6, false, "", false},
        mcdi_case{"sd_still_detail_glb_mot_170", still(spread(sd_dtl(3000), 2), 170, 1000, 900), 6, false, "", true},
        mcdi_case{"sd_still_detail_zmv_ratio_50", still(spread(sd_dtl(3000), 2), 100, 1000, 782), 6, false, "", true},
        mcdi_case{"sd_still_detail_zmv_ratio_51", still(spread(sd_dtl(3000), 2), 100, 1000, 797), 6, false, "", false},
        mcdi_case{"sd_still_detail_no_count", still(spread(sd_dtl(3000), 2), 100, 0, 900), 6, false, "", true},
        mcdi_case{"sd_moving_detail_film", still(sd_dtl(3000), 1000, 1000, 0), 1, true, "", false},
        mcdi_case{"hd_fine_detail_6_frames", spread(hd_dtl(2251), 2), 6, false, "", false},
        mcdi_case{"hd_low_detail", spread(hd_dtl(1000), 2), 6, false, "", true},
        mcdi_case{"hd_still_detail", still(spread(hd_dtl(1500), 2), 339, 1000, 900), 6, false, "", false},
        // Patch 1: global motion 3201 to 3399, few or some zero vectors, more than 11000 counted.
        mcdi_case{"hd_patch_1", still(spread(hd_dtl(500), 3), 3300, 12000, 100), 1, false, "", false},
        mcdi_case{"hd_patch_1_two_bins", still(spread(hd_dtl(500), 2), 3300, 12000, 100), 1, false, "", true},
        mcdi_case{"hd_patch_1_count_11000", still(spread(hd_dtl(500), 3), 3300, 11000, 100), 1, false, "", true},
        mcdi_case{"hd_patch_1_glb_mot_3400", still(spread(hd_dtl(500), 3), 3400, 12000, 100), 1, false, "", true},
        mcdi_case{"hd_patch_1_some_zero_vectors", still(spread(hd_dtl(500), 3), 3300, 12000, 1000), 1, false, "", false},
        mcdi_case{"hd_patch_1_zmv_800", still(spread(hd_dtl(500), 3), 3300, 12000, 800), 1, false, "", true},
        mcdi_case{"hd_patch_1_other_threshold", still(spread(hd_dtl(500), 3), 3300, 12000, 100), 1, false,
                  "fw_di_mcdi_detail_hfrq_th 4400", true},
        // Patch 2: global motion 5201 to 5399 from a raw difference above 10700000.
        mcdi_case{"hd_patch_2", still(spread(hd_dtl(500), 3), 5300, 12000, 100), 1, false, "", false},
        mcdi_case{"hd_patch_2_smaller_picture", still(spread(base(1920, 520, 960, 520, 500), 3), 5300, 12000, 100), 1,
                  false, "", true},
        mcdi_case{"sd_no_patches", still(spread(sd_dtl(500), 3), 3300, 12000, 100), 1, false, "", true}),
    [](const ::testing::TestParamInfo<mcdi_case>& i) { return std::string(i.param.name); });

// Exactly one frame is run because the lines are counted: four histogram lines, matching the four
// rows of bins, and one line with the counts.
TEST_F(Motion, McdiStatisticsTrace) {
  debug_level_var() = 105;
  frame(still(spread(sd_dtl(3000), 2), 100, 1000, 900));
  size_t hist_lines = 0, count_lines = 0;
  for (const std::string& l : kernel_host::log_lines()) {
    // rfind with position 0 can match at the start of the line only, so this is a prefix test.
    if (l.rfind("PQ_debug: mv_hist", 0) == 0) ++hist_lines;
    if (l.rfind("PQ_debug: small_mv=", 0) == 0 && l.find(", tot_cnt=1000, consis_sum=") != std::string::npos)
      ++count_lines;
  }
  EXPECT_EQ(hist_lines, 4u);
  EXPECT_EQ(count_lines, 1u);
}

// A zero width scales the detail to 0, whatever the scene asks for. The first three frames bring
// the count to 3, so the zero afterwards proves a reset and not a count that never started.
TEST_F(Motion, ZeroNrWidthTakesTheLowDetailBranch) {
  frames(spread(sd_dtl(5000), 2), 3);
  EXPECT_EQ(counters().hfrq_cnt, 3);
  scene s = spread(sd_dtl(5000), 2);
  s.nr_w = 0;
  frame(s);
  EXPECT_EQ(counters().hfrq_cnt, 0);
  EXPECT_EQ(counters().glb_static_cnt, 0);
  EXPECT_EQ(slot().mcdi_gain[0], 8);
}

// A count that wrapped at 256 would read 44 after 300 frames. That is still more than five and
// would also give gain 0, so the count itself has to be compared.
TEST_F(Motion, McdiCountersSaturate) {
  frames(spread(sd_dtl(5000), 2), 300);
  EXPECT_EQ(counters().hfrq_cnt, 255);
  EXPECT_EQ(slot().mcdi_gain[0], 0);
}

TEST_F(Motion, McdiRegistersAtTheOutputSite) {
  // Set-up may have written these registers already; clearing the log makes the write counts below
  // belong to this one frame.
  cvx_host::di_reg_logs_clear();
  frame(sd_dtl(0));
  const auto d402 = writes_to(0xd402);
  ASSERT_EQ(d402.size(), 1u);
  EXPECT_EQ(d402[0].start, 24u);
  EXPECT_EQ(d402[0].count, 6u);
  EXPECT_EQ(d402[0].value, 8u);
  EXPECT_EQ(field(0xd400, 1, 1), 0u);
  // at(0) throws when the register was not written, which fails the test instead of reading past
  // an empty vector.
  EXPECT_EQ(writes_to(0xd400).at(0).count, 1u);
  EXPECT_EQ(field(0xd40a, 0, 6), 0u);
  EXPECT_EQ(writes_to(0xd40a).at(0).count, 6u);
  // Without the check nothing of the MCDI is written.
  ASSERT_GT(store(1, "fw_di_mcdi_check_en 0"), 0);
  cvx_host::di_reg_logs_clear();
  // Seven frames of fine detail would be enough to switch the MCDI off if the check ran, so the
  // empty log and the zero count are not just a matter of too few frames.
  frames(spread(sd_dtl(5000), 2), 7);
  for (uint32_t r : {0xd400u, 0xd401u, 0xd402u, 0xd404u, 0xd40au}) EXPECT_TRUE(writes_to(r).empty()) << std::hex << r;
  EXPECT_EQ(counters().hfrq_cnt, 0);
}

// SAD tables for video and film, row by row.
const uint8_t sad_video[64] = {32, 36, 48, 48, 56, 60, 63, 63, 16, 32, 36, 48, 56, 56, 56, 63, 0, 8,  16, 32, 36, 48,
                               56, 56, 0,  0,  8,  16, 32, 48, 56, 56, 0,  0,  0,  12, 32, 48, 48, 56, 0, 0,  0,  0,
                               8,  16, 32, 48, 0,  0,  0,  0,  0,  8,  16, 32, 0,  0,  0,  0,  0,  0,  8, 24};
// The last two rows equal those of the video table, so only the first six can tell the tables
// apart.
const uint8_t sad_film[64] = {0, 16, 32, 48, 56, 60, 63, 63, 0, 0, 16, 32, 48, 56, 56, 63, 0, 0, 0,  16, 36, 48,
                              56, 56, 0, 0, 0,  0,  16, 32, 48, 56, 0, 0, 0,  0,  8,  32, 48, 56, 0, 0, 0,  0,
                              0,  16, 32, 48, 0, 0, 0,  0,  0,  8,  16, 32, 0, 0, 0,  0,  0,  0,  8,  24};

// Each row of eight entries fills two registers, lowest byte first. Video row 0 starts 32, 36, 48,
// 48, so 0xa2a6 must hold 0x30302420; row 7, second half, lands in 0xa2b5.
void expect_sad_registers(const uint8_t* t) {
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t half = 0; half < 2; ++half) {
      const uint8_t* e = t + 8 * r + 4 * half;
      const uint32_t want = e[0] | (e[1] << 8) | (e[2] << 16) | (static_cast<uint32_t>(e[3]) << 24);
      EXPECT_EQ(cvx_host::di_reg_value(0xa2a6 + 2 * r + half), want) << "row " << r << " half " << half;
    }
}

TEST_F(Motion, SadTableFollowsTheFilmModeWhenEnabled) {
  cvx_host::di_reg_logs_clear();
  frame(sd_dtl(0));
  // Disabled: the image keeps the video table and no SAD register is written.
  EXPECT_EQ(std::vector<uint8_t>(slot().mcdi_sad_tbl, slot().mcdi_sad_tbl + 64),
            std::vector<uint8_t>(sad_video, sad_video + 64));
  for (uint32_t r = 0xa2a6; r <= 0xa2b5; ++r) EXPECT_TRUE(writes_to(r).empty()) << std::hex << r;

  ASSERT_GT(store(1, "fw_di_mcdi_sad_ctrl_en 1"), 0);
  frame(sd_dtl(0));
  expect_sad_registers(sad_video);
  // The switch is already on, so the film mode is the only change between the two frames. Entry 1
  // then tells the tables apart in the image as well: 36 for video, 16 for film.
  param().film.film_mode = 2;
  frame(sd_dtl(0));
  expect_sad_registers(sad_film);
  EXPECT_EQ(slot().mcdi_sad_tbl[1], 16);
}

}  // namespace
}  // namespace weavix_test
