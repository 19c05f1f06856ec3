// Show text of the debug blocks, byte for byte where short, by line otherwise.
#include "weavix_fixture.h"

#include <sstream>

namespace weavix_test {
namespace {

// Brings the hardware side up before each test, so the show text is read from initialised
// parameters.
class Show : public Weavix {
 protected:
  void SetUp() override {
    Weavix::SetUp();
    hw_init_default();
  }
  // getline drops the newline and yields no empty entry after the final one, so index 0 is the
  // header and index n is the nth field.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

// The whole text is compared, so a change in field order, in a default or in the final newline
// breaks the test.
TEST_F(Show, NrBlock) {
  EXPECT_EQ(show(2),
            "nr_param_show info:\n"
            "fw_nr_hw_pq_set_enable=1\n"
            "fw_me_clr_vbuf_write_en=1\n"
            "fw_me_clr_meta_write_en=1\n"
            "fw_nr_sc_flag_write_en=1\n"
            "fw_nr_mot_sc_clr_vbuf_en=1\n"
            "fw_dct_sc_clr_vbuf_en=1\n"
            "fw_nr_still_clr_vbuf_en=1\n"
            "fw_nr_apl_sc_clr_vbuf_en=1\n"
            "fw_nr_ne_ctrl_en=1\n"
            "fw_tnr_meta2alpha_write_en=1\n"
            "fw_nr_dblk_ctrl_en=1\n"
            "fw_nr_7_flag_mode=0\n");
}

// The numbers 24, 9 and 22 select the blocks; a default changed in one of them has to be changed
// here as well.
TEST_F(Show, DctTnr1AndPostNrBlocks) {
  EXPECT_EQ(show(24),
            "dct_param_show info:\n"
            "fw_bld_alpha_write_en=1\n"
            "fw_final_bld_target=256\n"
            "fw_bld_alpha=10\n"
            "fw_map_th_ratio=60\n"
            "fw_map_ratio=10000\n"
            "fw_sta_hist0_15_sum_ratio=60\n"
            "fw_fif_c_th=10\n"
            "fw_db_final_bld_gain=0\n"
            "fw_final_bld_ofst=10\n");
  EXPECT_EQ(show(9),
            "tnr1_param_show info:\n"
            "fw_nr_sc_diff_ratio=15\n"
            "fw_nr_sc_diff_th=5000000\n"
            "fw_nr_sc_keep_frm_num=3\n"
            "fw_nr_sc_stat_frm_num=8\n"
            "fw_nr_still_diff_th=300\n"
            "fw_nr_still_keep_frm_num=3\n"
            "fw_nr_still_stat_frm_num=8\n"
            "fw_nr_apl_change_small_th=64\n"
            "fw_nr_apl_change_big_th=128\n"
            "fw_nr_apl_zsad_th=1000000\n"
            "fw_nr_apl_zsad_psad_ratio=12\n"
            "fw_nr_apl_no_change_th=4\n"
            "fw_nr_apl_change_cnt_th=2\n"
            "fw_nr_pre_apl_diff_th=2560\n"
            "fw_nr_apl_diff_keep_frm_num=3\n"
            "fw_nr_apl_diff_stat_frm_num=8\n");
  EXPECT_EQ(show(22),
            "di_post_nr_param_show info:\n"
            "fw_di_post_nr_mode_en=1\n"
            "fw_di_post_nr_register_set_en=1\n");
}

// fields counts the lines after the header, so the text has one line more.
struct block_case {
  int type;
  const char* header;
  size_t fields;
  const char* first;  // first field line
  const char* last;   // last field line
};

class BlockShape : public Show, public ::testing::WithParamInterface<block_case> {};

TEST_P(BlockShape, HeaderThenOneLinePerField) {
  const auto l = lines(show(GetParam().type));
  // Stops the test on a wrong count, before l[1] is read from a list that may be too short.
  ASSERT_EQ(l.size(), 1 + GetParam().fields);
  // The newline is put back because lines() strips it while the expected header carries it.
  EXPECT_EQ(l.front() + "\n", GetParam().header);
  EXPECT_EQ(l[1], GetParam().first);
  EXPECT_EQ(l.back(), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockShape,
    ::testing::Values(
        block_case{1, "di_param_show info:\n", 46, "fw_mv_cont_mcdi_c_th=10", "fw_cfr_ctrl=1"},
        block_case{3, "di_film_param_show info:\n", 97, "film_check_mode_en=1", "film_dtv_patch_mode=0"},
        block_case{5, "ne_param_show info:\n", 60, "fw_ne_ai_en=1", "fw_image_frm_num_th=8"},
        block_case{6, "deblock_param_show info:\n", 32, "fw_dblk_bbd_hist_sum_th=20", "fw_dblk_dbg_ro_load_wind3=0"}));

// Spot checks in the long blocks. The indexes are not range-checked here and rely on the field
// counts that BlockShape expects: 46, 97, 60 and 32. A field inserted ahead of a checked one
// shifts its index.
TEST_F(Show, SelectedLinesInShowOrder) {
  const auto di = lines(show(1));
  // The show order puts the MCDI SAD enable before the forced mode, unlike the record.
  EXPECT_EQ(di[40], "fw_di_mcdi_sad_ctrl_en=0");
  EXPECT_EQ(di[41], "fw_di_mot_force_mode=0");
  EXPECT_EQ(di[42], "fw_di_mot_register_set_en=1");
  EXPECT_EQ(di[27], "fw_di_mcdi_gmv_th=170");
  const auto film = lines(show(3));
  EXPECT_EQ(film[6], "film_grad_no_check_max_th=-1000");
  EXPECT_EQ(film[17], "film_scene_change=345600");  // 2 x 960 x 540 / 3
  EXPECT_EQ(film[67], "film_mix_mode_min_diff_th=16000");
  EXPECT_EQ(film[68], "film_mix_mode_min_th=300");
  EXPECT_EQ(film[85], "film_frame_hist_sub_glb_ratio=40");
  EXPECT_EQ(film[86], "film_frame_hist_sub_min_th=100");
  const auto ne = lines(show(5));
  EXPECT_EQ(ne[11], "fw_ne_hist_cut_noise_level_0=1");
  EXPECT_EQ(ne[26], "fw_ne_hist_cut_noise_level_15=53");
  EXPECT_EQ(ne[34], "fw_ne_noise_level_force_value_0=12");
  EXPECT_EQ(ne[42], "fw_ne_noise_level_force_value=12");
  EXPECT_EQ(ne[56], "fw_special_diff0_thd=10000000");
  const auto db = lines(show(6));
  // A negative default must keep its sign in the text.
  EXPECT_EQ(db[20], "fw_dblk_blk_size_iir_step1=-1");
  EXPECT_EQ(db[25], "fw_dblk_dbg_wind0=0");
}

struct empty_case {
  int type;
  const char* header;
};

class EmptyBlock : public Show, public ::testing::WithParamInterface<empty_case> {};

// These blocks have no fields to print, but the header must still appear, complete with its
// newline.
TEST_P(EmptyBlock, ShowsItsHeaderOnly) {
  EXPECT_EQ(show(GetParam().type), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(Blocks, EmptyBlock,
                         ::testing::Values(empty_case{4, "nrme_param_show info:\n"}, empty_case{7, "mnr_param_show info:\n"},
                                           empty_case{8, "snr_param_show info:\n"}, empty_case{10, "tnr2_param_show info:\n"},
                                           empty_case{12, "tnr4_param_show info:\n"}, empty_case{13, "tnr5_param_show info:\n"},
                                           empty_case{17, "di_film2_param_show info:\n"},
                                           empty_case{21, "di_mcdi2_param_show info:\n"},
                                           empty_case{23, "di3_param_show info:\n"}));

TEST_F(Show, SnrReturnsTheHeaderLength) {
  std::vector<char> buf(4096, 'x');
  // 21 is the 20 visible characters of the header plus the newline; the terminator is not counted.
  EXPECT_EQ(table_->param_show(8, buf.data()), 21);
}

TEST_F(Show, TypesOutsideTheTableShowNothing) {
  // Covers zero, a negative type, 25 as the number right after the DCT block, and one far outside.
  for (int type : {0, 25, -1, 1000}) {
    std::vector<char> buf(4096, 'x');
    EXPECT_EQ(table_->param_show(type, buf.data()), 0) << type;
    // The filler is still there, so not even a terminator was written; a caller must go by the
    // returned 0 and not read the buffer as text.
    EXPECT_EQ(buf[0], 'x');
  }
  // A null buffer gives 0 even for a type that does have a block.
  EXPECT_EQ(table_->param_show(1, nullptr), 0);
}

// With the widest value in every field the longest block stays inside the host's buffer.
TEST_F(Show, WidestValuesFitTheBuffer) {
  // The four blocks with the field counts listed for BlockShape, the longest being type 3 with 97
  // fields.
  for (int type : {1, 3, 5, 6}) {
    // The names come from the block's own text, taken before the first store, so the loop needs no
    // list of fields and is not disturbed by the values it changes.
    for (const std::string& l : lines(show(type))) {
      const size_t eq = l.find('=');
      // Skips the header, which has no equals sign.
      if (eq == std::string::npos) continue;
      // -2147483648 takes 11 characters, the longest decimal form of a signed 32-bit value.
      store(type, l.substr(0, eq) + " -2147483648");
    }
    const std::string text = show(type);
    // Strictly less than 4096, which leaves a byte for the terminator.
    EXPECT_LT(text.size(), 4096u);
    // Confirms that at least one field took the wide value; otherwise the size check would have
    // measured the default text.
    EXPECT_NE(text.find("=-2147483648\n"), std::string::npos) << type;
  }
}

}  // namespace
}  // namespace weavix_test
