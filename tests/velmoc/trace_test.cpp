// Frame-path traces: each prints its exact line while frc_dbg_en equals its code and nothing
// at any other code.
#include <algorithm>
#include <set>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

constexpr uint32_t REG_FILM = 0x8117;   // hardware film mode (bits 8-15) and phase (bits 0-7)
constexpr uint32_t REG_ME_ID = 0x80A3;  // ME buffer id, bits 0-3
constexpr uint32_t REG_ME_BUF = 0x8113;  // previous, current, next output ids: bits 16-19, 12-15, 8-11
constexpr uint32_t REG_PHASE = 0x8114;   // output phases: bits 12-23 and 0-11
constexpr uint32_t REG_MC_ID = 0x80D0;   // MC current id, bits 8-11

class TraceTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    configure(1920, 1080, 0);
    ctx()->g_stfilm_ctrl_para.film_ctrl_en = 0;  // the hardware's cadence decision alone
    poke(0xD020, 1);                             // input id from 0x8089 bits 0-3
    poke(REG_FILM, (2u << 8) | 2u);              // cadence 2 (pattern 0x5) at phase 2: a new frame
    poke(0x8D1E, 4321);                          // global motion
    poke(0x8089, 0x000A0004);                    // input ids: 4 (bits 0-3), 10 (bits 16-19)
    poke(0x808B, 77);
    poke(0x8091, 88);
    poke(0x83E7, 5);
    poke(0x80AB, 0x00000A00);                    // ten input buffers
    poke(0x802F, 0x00100000);                    // bit 20: all sixteen output buffers
    poke(0x8007, 0x0005A000);                    // a previous step with bits 12-19 = 90
    poke(REG_ME_ID, 4);
    poke(REG_ME_BUF, 0x00065700);                // output ids 6, 5, 7; no resynchronisation
    poke(REG_PHASE, (300u << 12) | 200u);
    poke(0x8116, 3u << 8);                       // film mode 3 for the ME stage
    poke(REG_MC_ID, 5u << 8);
    rec().frc_n = 2;
    rec().frc_m = 5;
    kernel_host::log_clear();
  }
  void at(unsigned code) {
    frc_dbg_en = code;
    kernel_host::log_clear();
  }
  void TearDown() override {
    frc_dbg_en = 0;
    VelmocTest::TearDown();
  }
};

// Cadence 2 has ratio 51: 51 x 2 x 65536 / 5 = 1336934, >> 4 = 83558 (0x14666).
constexpr uint32_t step_2_5 = 83558;

// ---- input stage -------------------------------------------------------------------------------

TEST_F(TraceTest, InputStageLines) {
  sync().inp_frm_cnt = 41;
  ctx()->film_state.glb_change_flag = 1;
  at(241);
  ASSERT_EQ(inp(), 1);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: inp: glb=    4321,inp_flg=1,mode 2,phase 2,inp_org=1,inp_in=4,inp_out=10,nr_full=77,"
                       "buf_num=10\r"}));

  sync().inp_frm_cnt = 41;
  poke(0x802F, 0x000C0000);  // bit 20 clear: count from bits 16-20
  at(250);
  inp();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: Prt_INP:is_p=1,INP_cnt=   41,glb_mot_all=    4321,glb_flag=1,mode=2,phase=2,rpix_fid=5,"
                       "obuf_fid=5,ibuf_num=10,obuf_num=12,nr_dae_lv=77,frc_dae_lv=88"}));
}

TEST_F(TraceTest, InputStatisticsLines) {
  frc_stage_frame& s = sync();
  s.inp_sat_cnt = 41;
  s.me_sat_cnt = 9;
  s.mc_sat_cnt = 30;
  ctx()->film_state.film_mode = 7;
  at(600);
  inp();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: in_frame_cnt=     41[vlk:1], dae_frame_cnt=      9, dpe_frame_cnt=     30, "
                       "in_mc_diff_cnt =     11,glb_all=      4321, glb_all_film=      4321, film_mod= 7"}));

  // Counters: one more frame, one more cadence mismatch (quit flag rises) and one more exit
  // from film (mode falls to 0).
  frc_scene_calc& c = ctx()->scene_calc;
  c.total_frame_cnt = 99;
  c.no_match_cadence_cnt = 2;
  c.quit_film_cnt = 4;
  c.film_quit_flag_pre = 0;
  c.film_mode_pre = 3;
  ctx()->film_state.film_quit_flag = 1;
  ctx()->film_state.film_mode = 0;
  at(623);
  inp();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: total_frame_cnt=      100, no_match_cadence_cnt=        3, quit_film_cnt=        5"}));
}

TEST_F(TraceTest, LatchedMotionLineKeepsTheLastNewFrame) {
  // The input statistics latch on the film detector's flag: a new frame, then a repeat.
  auto ro = symbol<void (*)(frc_alg_data*)>("frc_scene_detect_input_ro");
  auto input = symbol<void (*)(frc_alg_data*, uint8_t)>("frc_scene_detect_input");
  poke(0x8D1E, 1000);
  ro(ctx());
  input(ctx(), 1);
  poke(0x8D1E, 4321);
  at(679);
  ro(ctx());
  input(ctx(), 0);
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: glb_all=      4321  glb_motion_film=      1000"}));
}

// ---- ME stage ----------------------------------------------------------------------------------

class TraceDaeTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    ctx()->g_stMeCtrl_Para.fw_me_en = 0;  // the fallback outputs come from the test
    sync().inp_frm_cnt = 41;
    inp();  // sends input id 4 with frame index 41
    sync().inp2me_wr_idx[4] = 13;
    sync().me_sat_cnt = 9;  // (9 - 2) mod 5 = 2
    sync().me_frm_cnt = 20;
    frc_fb_state& fb = ctx()->fb_state;
    fb.force_fb_flag = 1;
    fb.force_fb_level = 6;
    fb.glb_fb_level = 9;
  }
};

TEST_F(TraceDaeTest, FrameRecordLine) {
  at(244);
  dae();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: dae_data: frm_idx= 41,inp_ofrm_vld=1,step_pre= 90,mc_phs=  2,force=0,force_idx=13,"
                       "empty=0,dae_id=4,inp_id=4,mode=3"}));
}

TEST_F(TraceDaeTest, StepAndPhaseLines) {
  at(241);
  dae();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: dae: in_frm_idx=41,pcn=[6,5,7],step=" + std::to_string(step_2_5) +
                       ",ophase_me=300,ophase=200,dae_level=88,inp_level=77,dae_num=20,mode=3"}));
  sync().me_sat_cnt = 9;
  sync().me_frm_cnt = 20;
  at(250);
  dae();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: Prt_FRC_DAE:cnt=   20,mode=3,in_frm_idx=41,frc_phs=2,opre_fid=6,ocur_fid=5,onex_fid=7,"
                       "step=" + std::to_string(step_2_5) +
                       ",ophase_me=300,ophase=200,ibuf_num=10,obuf_num=16,dae_mix=0,dpe_lv=9"}));
}

TEST_F(TraceDaeTest, FallbackRecordLines) {
  for (unsigned code : {260u, 262u}) {
    sync().me_frm_cnt = 20;
    at(code);
    dae();
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "frc: dae_data: num= 20,dae_id=4,mc_phase=200,cur_id=5,force_en=1,level= 6,dae_mix=0"}))
        << code;
  }
  // A 4 x 6 grid packed row-major: the first eight cells are row 0 and the start of row 1.
  frc_region_fb_state& r = ctx()->region_fb_state;
  r.region_rows = 2;
  r.region_cols = 3;
  for (int j = 0; j < 6; ++j) r.region_fb_level[j] = static_cast<uint8_t>(j + 1);
  r.region_fb_level[FRC_FB_GRID_COLS] = 0xE;
  r.region_fb_level[FRC_FB_GRID_COLS + 1] = 0xF;
  sync().me_frm_cnt = 20;
  at(261);
  dae();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: dae_data:num= 20,level=[1,2,3,4,5,6,e,f]"}));
}

// ---- MC stage and MC vsync ---------------------------------------------------------------------

class TraceMcTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    ctx()->g_stMeCtrl_Para.force_fb_delay_num = 1;
    ctx()->g_stMeCtrl_Para.fw_me_en = 0;
    inp();
    sync().me_sat_cnt = 9;
    sync().me_frm_cnt = 30;
    // Three ME records, numbered 30, 31, 32, forced levels 0xA, 0xB, 0xC.
    for (uint8_t level : {0xA, 0xB, 0xC}) {
      ctx()->fb_state.force_fb_flag = 1;
      ctx()->fb_state.force_fb_level = level;
      dae();
    }
    // The last ME frame had saturating count 11: (11 - 2) mod 5 = 4.
    sync().me2mc_wr_idx[5] = 17;
    sync().mc_frm_cnt = 60;
    rec().mix_cnt = 2;  // two combined frames: the MC stage takes all three records
  }
};

TEST_F(TraceMcTest, DelayLineLine) {
  at(261);
  mc();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: dpe_data:num= 32,level=[c,b,a,0,0,0,0,0]"}));
}

TEST_F(TraceMcTest, AppliedFallbackLine) {
  at(260);
  mc();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: dpe_data: num= 32,dae_id=4,mc_phase=200,froce_fb=1,level=11,cur_id=5,true_phase=  4,"
                       "force_id=17,dpe_mix_cnt=2"}));
}

TEST_F(TraceMcTest, OutputBufferLines) {
  poke(0x802F, 0x000C0000);
  at(250);
  mc();
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: Prt_FRC_DPE:cnt=   60,pre_fid=6,cur_fid=5,mc_phase=200"}));
  sync().mc_frm_cnt = 60;
  at(240);
  mc();
  // 0x8007 holds the ME stage's step 0x14666: bits 12-19 are 0x14.
  EXPECT_EQ(log(), (std::vector<std::string>{"frc: DPE:swth=   20,pre_fid=6,cur_fid=5,mc_phase=200,dst_obuf_cnt=12"}));
}

TEST_F(TraceMcTest, VsyncLine) {
  mc();
  at(262);
  vsync();
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "frc: dpe_data: num= 32,froce_fb=1,level=11,cur_id=5,true_phase=  4,force_id=17,"
                       "dpe_mix_cnt=2,fw_cnt=61"}));
}

// ---- every line at its own code only -----------------------------------------------------------

struct line_kind {
  const char* start;    // the line begins with this
  const char* contains; // and holds this (empty: anything)
  std::set<unsigned> codes;
};

TEST_F(TraceTest, EachLinePrintsOnlyAtItsCode) {
  const line_kind kinds[] = {
      {"frc: inp: glb=", "", {241}},
      {"frc: Prt_INP:", "", {250}},
      {"frc: inp_data: frm_idx=", "", {244}},
      {"frc: inp_data: inp_id=", "", {246}},
      {"frc: dae_data: frm_idx=", "", {244}},
      {"frc: dae_data:num=", "", {261}},
      {"frc: dae_data: num=", "", {260, 262}},
      {"frc: dae: in_frm_idx=", "", {241}},
      {"frc: Prt_FRC_DAE:", "", {250}},
      {"frc: dpe_data:num=", "", {261}},
      {"frc: dpe_data: num=", ",dae_id=", {260}},
      {"frc: dpe_data: num=", ",fw_cnt=", {262}},
      {"frc: Prt_FRC_DPE:", "", {250}},
      {"frc: DPE:swth=", "", {240}},
      {"frc: in_frame_cnt=", "", {600}},
      {"frc: total_frame_cnt=", "", {623}},
      {"frc: glb_all=", "", {679}},
  };
  for (unsigned code : {0u, 1u, 5u, 239u, 240u, 241u, 242u, 244u, 246u, 250u, 260u, 261u, 262u, 263u, 600u, 623u,
                        679u, 680u, 877u}) {
    at(code);
    frame();
    for (const line_kind& k : kinds) {
      const auto n = std::count_if(log().begin(), log().end(), [&](const std::string& l) {
        return l.rfind(k.start, 0) == 0 && l.find(k.contains) != std::string::npos;
      });
      EXPECT_EQ(n, k.codes.count(code) != 0 ? 1 : 0) << "code " << code << ": " << k.start << k.contains;
    }
  }
}

}  // namespace
}  // namespace velmoc_test
