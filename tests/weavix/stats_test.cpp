// Statistics copy and unpacking of every buffer into the slot's records.
#include "weavix_fixture.h"

namespace weavix_test {
namespace {

using cvx_host::di_buffer;

// Each test starts from a loaded module that has been through hardware initialisation, plants raw
// words in the buffers of f_, makes a read through the callback table and checks the records of
// instance 0, slot 3.
class Stats : public Weavix {
 protected:
  // The base SetUp has to run first because it sets table_, which hw_init_default calls through.
  // That helper initialises with a frame of its own, so f_ still needs its sizes afterwards.
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
    set_sizes(f_);
  }
  cvx_host::di_frame f_{0, 3};
};

// The fd_luma entries are 16 bytes apart and the dif entries 20. Six of the former end exactly
// where the latter begin: 0x774 + 6 * 16 = 0x7d4. For i = 2 the fd_luma word is at 0x774 + 32 + 12
// = 0x7a0.
TEST_F(Stats, DaeReadFillsTheAnalysisSet) {
  f_.set_word(di_buffer::dae, 0x714, 101);
  f_.set_word(di_buffer::dae, 0x718, 102);
  f_.set_word(di_buffer::dae, 0x71c, 103);
  f_.set_word(di_buffer::dae, 0x720, 104);
  for (uint32_t i = 0; i < 6; ++i) {
    f_.set_word(di_buffer::dae, 0x774 + 16 * i + 12, 1000 + i);  // fd_luma
    f_.set_word(di_buffer::dae, 0x7d4 + 20 * i, 2000 + i);       // dif02
    f_.set_word(di_buffer::dae, 0x7d4 + 20 * i + 8, 3000 + i);   // new_dif01
    f_.set_word(di_buffer::dae, 0x7d4 + 20 * i + 4, 4000 + i);   // dif01: output site only
  }
  // Neither 0 nor 1, so the 1 expected below can only have been stored by the read.
  f_.dae.ro_copy_done = 7;
  ASSERT_EQ(table_->dae_read(&f_.dae, ops()), 0);
  EXPECT_EQ(f_.dae.ro_copy_done, 1u);
  const di_frame_state& d = di_slot(0, 3);
  EXPECT_EQ(d.grad_p_sum_dae, 101u);
  EXPECT_EQ(d.grad_n_sum_dae, 102u);
  EXPECT_EQ(d.grad_p_cnt_dae, 103u);
  EXPECT_EQ(d.grad_n_cnt_dae, 104u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(d.fd_luma_dae[i], 1000 + i);
    EXPECT_EQ(d.dif02_dae[i], 2000 + i);
    EXPECT_EQ(d.new_dif01_dae[i], 3000 + i);
    // The source words of dif01 and grad_p_sum are non-zero in the buffer, so zeros here show that
    // the DAE read leaves the output set alone.
    EXPECT_EQ(d.dif01[i], 0u);
    EXPECT_EQ(d.grad_p_sum, 0u);
  }
}

// The buffer holds three records of seven words, 28 bytes apart, while the slot is indexed by word
// first. Word 2 of record 1 sits at 0x1b0 + 28 + 8 = 0x1d4 and lands in me_stat[2][1].
TEST_F(Stats, MeRecordsAreTransposedAndMasked) {
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t w = 0; w < 7; ++w) f_.set_word(di_buffer::me, 0x1b0 + 28 * k + 4 * w, 0xfff00000u | (16 * k + w));
  ASSERT_EQ(table_->dae_read(&f_.dae, ops()), 0);
  const nr_frame_state& n = nr_slot(0, 3);
  for (uint32_t k = 0; k < 3; ++k)
    for (uint32_t w = 0; w < 7; ++w) {
      // The top twelve bits are set so that each mask has something to remove. For k = 1 the
      // planted word 2 is 0xfff00012 and 0x00f00012 is kept; word 5 is 0xfff00015 and only 0x15 is
      // kept.
      uint32_t expect = 0xfff00000u | (16 * k + w);
      if (w == 2) expect &= 0x00ffffffu;
      if (w == 5 || w == 6) expect &= 0x0003ffffu;
      EXPECT_EQ(n.me_stat[w][k], expect) << w << "," << k;
    }
}

// The flag is the low byte of word 1, so 0x201 counts as 1 and the first read latches word 0. The
// second read has flag 2: it refreshes inp_word0 but must leave the latched copy as it was.
TEST_F(Stats, InputWordZeroLatchedOnlyWhileTheFlagIsOne) {
  auto& in = f_.words(di_buffer::inp);
  in = {0x11111111u, 0x201u, 0x1ffu, 0x100u, 0x7u};  // flag byte 1
  ASSERT_EQ(table_->dae_read(&f_.dae, ops()), 0);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.inp_flag, 1);
  EXPECT_EQ(n.inp_word0_latched, 0x11111111u);
  // Words 2 and 3 also keep just their low byte: 0x1ff becomes 0xff and 0x100 becomes 0.
  EXPECT_EQ(n.inp_word2, 0xff);
  EXPECT_EQ(n.inp_word3, 0);
  EXPECT_EQ(n.inp_word4, 7);
  in = {0x22222222u, 0x2u, 0, 0, 0};
  ASSERT_EQ(table_->dae_read(&f_.dae, ops()), 0);
  // n refers to the module's own record, so it shows the result of the second read without another
  // lookup.
  EXPECT_EQ(n.inp_word0, 0x22222222u);
  EXPECT_EQ(n.inp_flag, 2);
  EXPECT_EQ(n.inp_word0_latched, 0x11111111u);
}

// Registers 0xa228 to 0xa23f are 24 words, each split into two 16-bit entries with the low half
// first. The last one, number 23, therefore fills entries 46 and 47 of nr_hw_stat.
TEST_F(Stats, DaeReadTakesTheNrStatisticsRegisters) {
  cvx_host::di_regs_reset();  // forget the defaults the initialisation wrote
  cvx_host::di_reg_preset(0xa228, 0x00020001u);
  cvx_host::di_reg_preset(0xa23f, 0xffff0030u);
  cvx_host::di_reg_preset(0xa226, 0x00050007u);
  cvx_host::di_reg_preset(0xa227, 0x00090008u);
  // This value and the next are added together: 10 + 20 gives the zsad_sum of 30.
  cvx_host::di_reg_preset(0xa24c, 10);
  cvx_host::di_reg_preset(0xa257, 20);
  cvx_host::di_reg_preset(0xa26f, 0xffffffffu);
  cvx_host::di_reg_preset(0xd022, 0xeu);  // bits 2..3 = 3, bits 0..1 = 2
  ASSERT_EQ(table_->dae_read(&f_.dae, ops()), 0);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.nr_hw_stat[0], 1u);
  EXPECT_EQ(n.nr_hw_stat[1], 2u);
  EXPECT_EQ(n.nr_hw_stat[46], 0x30u);
  EXPECT_EQ(n.nr_hw_stat[47], 0xffffu);
  EXPECT_EQ(n.me_dtl_tot_cnt, 7u);
  EXPECT_EQ(n.me_detail_large_cnt, 5u);
  EXPECT_EQ(n.zmv_cnt, 8u);
  EXPECT_EQ(n.small_mv_cnt, 9u);
  EXPECT_EQ(n.zsad_sum, 30u);
  EXPECT_EQ(n.psad_sum, 0xffffffffull);
  EXPECT_EQ(n.nr_ctrl_a, 3);
  EXPECT_EQ(n.nr_ctrl_b, 2);
}

// A missing ME buffer makes the whole read fail, even though the DAE buffer is present. The word
// planted at the last dif02 entry and the 9 in ro_copy_done would reveal a partial copy or a
// completion mark set too early.
TEST_F(Stats, DaeReadWithoutMeDataFailsAndCopiesNothing) {
  f_.set_word(di_buffer::dae, 0x7d4 + 20 * 5, 55);
  f_.desc(di_buffer::me).data = nullptr;
  f_.dae.ro_copy_done = 9;
  EXPECT_EQ(table_->dae_read(&f_.dae, ops()), -1);
  EXPECT_EQ(f_.dae.ro_copy_done, 9u);
  EXPECT_EQ(di_slot(0, 3).dif02_dae[5], 0u);
  EXPECT_TRUE(kernel_host::log_contains("KILN: info: err null di_dae_fwalg_read"));
}

// The call receives f_.dpe, yet all the words planted here are in the dae buffer, so the DPE read
// must fetch that buffer of the same frame as well.
TEST_F(Stats, DpeReadFillsTheOutputSetFromTheAnalysisBuffer) {
  f_.set_word(di_buffer::dae, 0x5ec, 0x00020001u);  // low half 1, high half 2
  f_.set_word(di_buffer::dae, 0x5ec + 4 * 23, 0xbeefcafeu);
  // Nine words from 0x6f0 end at 0x710, directly before the gradient words at 0x714.
  for (uint32_t i = 0; i < 9; ++i) f_.set_word(di_buffer::dae, 0x6f0 + 4 * i, 50 + i);
  f_.set_word(di_buffer::dae, 0x714, 61);
  f_.set_word(di_buffer::dae, 0x720, 64);
  // Window 4 first, window 0 last.
  for (uint32_t j = 0; j < 5; ++j)
    for (uint32_t q = 0; q < 4; ++q) f_.set_word(di_buffer::dae, 0x724 + 16 * j + 4 * q, 100 * j + q);
  // Each value names its own source: the thousands or ten-thousands give the word within the
  // entry, counted from 1, and the last digit gives the entry. 20003 is the second word of dif
  // entry 3, which belongs in dif01[3].
  for (uint32_t i = 0; i < 6; ++i) {
    for (uint32_t q = 0; q < 4; ++q) f_.set_word(di_buffer::dae, 0x774 + 16 * i + 4 * q, 1000 * (q + 1) + i);
    for (uint32_t q = 0; q < 5; ++q) f_.set_word(di_buffer::dae, 0x7d4 + 20 * i + 4 * q, 10000 * (q + 1) + i);
  }
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  EXPECT_EQ(f_.dpe.ro_copy_done, 1u);
  const di_frame_state& d = di_slot(0, 3);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.nr_hw_stat[0], 1u);
  EXPECT_EQ(n.nr_hw_stat[1], 2u);
  EXPECT_EQ(n.nr_hw_stat[46], 0xcafeu);
  EXPECT_EQ(n.nr_hw_stat[47], 0xbeefu);
  EXPECT_EQ(d.comb[0], 50u);
  EXPECT_EQ(d.comb[8], 58u);
  EXPECT_EQ(d.grad_p_sum, 61u);
  EXPECT_EQ(d.grad_n_cnt, 64u);
  for (uint32_t w = 0; w < 5; ++w) {
    // The record reverses the window order of the buffer: window 0 of the record comes from the
    // last one stored, so its four values are 400 to 403.
    const uint32_t j = 4 - w;
    EXPECT_EQ(d.grad_wnd_p_sum[w], 100 * j);
    EXPECT_EQ(d.grad_wnd_n_sum[w], 100 * j + 1);
    EXPECT_EQ(d.grad_wnd_p_cnt[w], 100 * j + 2);
    EXPECT_EQ(d.grad_wnd_n_cnt[w], 100 * j + 3);
  }
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(d.dif02_cnt[i], 1000 + i);
    EXPECT_EQ(d.old_dif01_cnt[i], 2000 + i);
    EXPECT_EQ(d.old_dif01[i], 3000 + i);
    EXPECT_EQ(d.fd_luma[i], 4000 + i);
    EXPECT_EQ(d.dif02[i], 10000 + i);
    EXPECT_EQ(d.dif01[i], 20000 + i);
    EXPECT_EQ(d.new_dif01[i], 30000 + i);
    EXPECT_EQ(d.new_field_cnt[i], 40000 + i);
    EXPECT_EQ(d.new_dif02[i], 50000 + i);
    EXPECT_EQ(d.dif02_dae[i], 0u);  // the analysis set is the DAE read's
  }
}

// The tables follow one another without gaps: 32 head words up to 0x080, three groups of eight
// words up to 0x0e0, then eight rows of 16 bins up to 0x2e0.
TEST_F(Stats, DpeBufferWords) {
  for (uint32_t i = 0; i < 32; ++i) f_.set_word(di_buffer::dpe, 4 * i, 700 + i);
  // This table is stored by v and read back by r, so the read transposes it. For v = 1 and r = 2
  // the value 21 is at 0x080 + 32 + 8 = 0x0a8 and lands in ne_region_stat[2][1].
  for (uint32_t v = 0; v < 3; ++v)
    for (uint32_t r = 0; r < 8; ++r) f_.set_word(di_buffer::dpe, 0x080 + 32 * v + 4 * r, 10 * r + v);
  // The histogram keeps its order: row 3, bin 9 is at 0x0e0 + 192 + 36 = 0x1c4 and holds 309.
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t b = 0; b < 16; ++b) f_.set_word(di_buffer::dpe, 0x0e0 + 64 * r + 4 * b, 100 * r + b);
  f_.set_word(di_buffer::dpe, 0x2e0, 123456);
  f_.set_word(di_buffer::dpe, 0x2e8, 11);
  f_.set_word(di_buffer::dpe, 0x2ec, 12);
  f_.set_word(di_buffer::dpe, 0x2f0, 13);
  f_.set_word(di_buffer::dpe, 0x2f4, 14);
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  const di_frame_state& d = di_slot(0, 3);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.dpe_head_stat[0], 700u);
  EXPECT_EQ(n.dpe_head_stat[31], 731u);
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t v = 0; v < 3; ++v) EXPECT_EQ(n.ne_region_stat[r][v], 10 * r + v);
  EXPECT_EQ(n.ne_hist[0][0], 0u);
  EXPECT_EQ(n.ne_hist[3][9], 309u);
  EXPECT_EQ(n.ne_hist[7][15], 715u);
  EXPECT_EQ(n.nr_glb_luma_diff_sum, 123456u);
  EXPECT_EQ(d.v_cnt, 11u);
  EXPECT_EQ(d.h_cnt, 12u);
  EXPECT_EQ(d.detail_v, 13u);
  EXPECT_EQ(d.detail_h, 14u);
}

// The sum is the low 18 bits and the count is bits 20 to 31; bits 18 and 19 must reach neither
// field.
TEST_F(Stats, HorizontalHistogramSplitsSumAndCount) {
  auto& h = f_.words(di_buffer::dblk_h);
  h[0] = 0xffffffffu;
  h[1] = (1u << 18) | (1u << 19);  // the two bits between the fields
  h[2] = (0xabcu << 20) | 0x2345u;
  // The frame is set up 1920 wide, yet word 3839 must be unpacked too, so the copy must not stop
  // at the picture width.
  h[3839] = (1u << 20) | 1u;
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.h_hist_sum[0], 0x3ffffu);
  EXPECT_EQ(n.h_hist_cnt[0], 0xfffu);
  EXPECT_EQ(n.h_hist_sum[1], 0u);
  EXPECT_EQ(n.h_hist_cnt[1], 0u);
  EXPECT_EQ(n.h_hist_sum[2], 0x2345u);
  EXPECT_EQ(n.h_hist_cnt[2], 0xabcu);
  EXPECT_EQ(n.h_hist_sum[3839], 1u);
  EXPECT_EQ(n.h_hist_cnt[3839], 1u);
}

// Register 0xd605 bits 16..18 give the valid words of every vertical histogram row.
struct vrow_case {
  uint32_t reg_d605;
  uint32_t expect_sum;  // of row 5, whose word k holds sum k + 1 and count 2(k + 1)
  uint32_t expect_cnt;
};

// Adds to Stats one register value per case, with the totals that value must produce.
class VerticalHistogram : public Stats, public ::testing::WithParamInterface<vrow_case> {};

TEST_P(VerticalHistogram, SumsTheFirstNWordsOfEveryRow) {
  auto& v = f_.words(di_buffer::dblk_v);
  // Word k = 2 holds sum 3 and count 6. Bits 18 and 19 are set in every word and would inflate the
  // totals if a mask were too wide.
  for (uint32_t k = 0; k < 16; ++k) v[16 * 5 + k] = ((2 * (k + 1)) << 20) | (k + 1) | (3u << 18);
  // Only the first word of row 2159 is set, so any N from 1 to 7 gives the same totals there.
  v[16 * 2159] = 0xffffffffu;
  // 0xfff8ffff has all bits set except 16 to 18, so N is 0 and nothing may be summed. 0x00030000
  // gives N = 3, hence 1 + 2 + 3 = 6 and a count of 12.
  cvx_host::di_reg_preset(0xd605, GetParam().reg_d605);
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  const nr_frame_state& n = nr_slot(0, 3);
  EXPECT_EQ(n.v_hist_sum[5], GetParam().expect_sum);
  EXPECT_EQ(n.v_hist_cnt[5], GetParam().expect_cnt);
  const bool any = (GetParam().reg_d605 >> 16 & 7) != 0;
  EXPECT_EQ(n.v_hist_sum[2159], any ? 0x3ffffu : 0u);
  EXPECT_EQ(n.v_hist_cnt[2159], any ? 0xfffu : 0u);
  // Row 4 has no data, so a sum here would mean that row 5 was read from the wrong offset.
  EXPECT_EQ(n.v_hist_sum[4], 0u);
}

// N words of row 5: sum 1 + ... + N = N(N+1)/2, count twice that.
INSTANTIATE_TEST_SUITE_P(RowWords, VerticalHistogram,
                         ::testing::Values(vrow_case{0x00000000u, 0, 0}, vrow_case{0xfff8ffffu, 0, 0},
                                           vrow_case{0x00010000u, 1, 2}, vrow_case{0x00030000u, 6, 12},
                                           vrow_case{0x00070000u, 28, 56}, vrow_case{0xffffffffu, 28, 56}));

TEST_F(Stats, DpeReadTakesTheDctRegisters) {
  cvx_host::di_reg_preset(0xd717, 0xff5f1234u);  // bits 16..24: 0x15f
  cvx_host::di_reg_preset(0xd753, 77);
  cvx_host::di_reg_preset(0xd754, 78);
  // The first and last registers of two adjacent blocks are preset: 32 words from 0xd723 to
  // 0xd742, then 16 from 0xd743 to 0xd752. A block read with a wrong start or length shows up at
  // these ends.
  cvx_host::di_reg_preset(0xd723, 1);
  cvx_host::di_reg_preset(0xd742, 32);
  cvx_host::di_reg_preset(0xd743, 41);
  cvx_host::di_reg_preset(0xd752, 56);
  ASSERT_EQ(table_->dpe_read(&f_.dpe, ops()), 0);
  const dct_frame_state& c = dct_slot(0, 3);
  EXPECT_EQ(c.cur_gain, 0x15f);
  EXPECT_EQ(c.ro_flat_c, 77u);
  EXPECT_EQ(c.ro_fif_c, 78u);
  EXPECT_EQ(c.ro_sta_hist[0], 1u);
  EXPECT_EQ(c.ro_sta_hist[31], 32u);
  EXPECT_EQ(c.ro_map_hist[0], 41u);
  EXPECT_EQ(c.ro_map_hist[15], 56u);
}

}  // namespace
}  // namespace weavix_test
