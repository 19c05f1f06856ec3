// Bad-edit handling and scene-change carry. Film whose cadence was broken by editing makes the
// cadence tracker expect new pictures where there are none; while bad-edit handling is on, the
// new-frame flag of the input stage comes from the measured global motion instead, and the
// count of new pictures over a recent window gives the output step its frame-rate ratio.
// A scene change found at the input must take effect when that frame reaches motion
// estimation and the output, several frames later: the carry follows it by its buffer id.
#include "bad_edit.h"

#include <kernel/string.h>

#include "film_detect.h"
#include "frc_trace.h"

// Block 14 of the debug interface: a single test byte that nothing but the interface reads.
#define F(f, d) FRC_DBG_FIELD_D(g_stbad_edit_para, f, d)
static const frc_dbg_field bad_edit_fields[] = {
    F(bad_edit_test, 3),
};
#undef F
const struct frc_dbg_table frc_dbg_table_bad_edit_ctrl = {"g_stbad_edit_para", bad_edit_fields,
                                                          FRC_DBG_COUNT(bad_edit_fields)};

namespace {

constexpr int HIST_LAST = FRC_FILM_HIST - 1;
constexpr uint8_t NO_ID = 0xFF;

// Bad-edit check, kept across input configurations.
uint8_t avg_num = 8;
uint8_t film_sc_flag = 0;
uint8_t big_flag_pre = 0;
uint32_t new_gm_big_pre = 0;
uint8_t new_gm_big_cnt = 0;
uint32_t new_gm_small_pre = 0;
uint8_t new_gm_small_cnt = 0;

// Input control.
uint8_t zeros_cnt = 0;
uint8_t start_cnt = 0;
uint8_t max_zeros_hold_cnt = 0;
uint8_t cadence_start_flag = 0;
uint8_t badedit_glb_flag_p1 = 1;  // the check's result of the previous four input frames
uint8_t badedit_glb_flag_p2 = 1;
uint8_t badedit_glb_flag_p3 = 1;
uint8_t badedit_glb_flag_p4 = 1;

// Scene-change carry: the input id of the scene-change frame and the output id it landed in.
uint8_t sc_inp_idx = NO_ID;
uint8_t sc_dae_idx = NO_ID;

const film_cadence_entry& row_of(uint32_t m) { return g_stfilmtable[m < FRC_FILM_ROWS ? m : 0]; }

int64_t clamp64(int64_t q, int64_t lo, int64_t hi) {
  const int64_t t = q < hi ? q : hi;
  return lo > t ? lo : t;
}

uint32_t bits(uint32_t v, unsigned lo, unsigned n) { return (v >> lo) & ((1u << n) - 1u); }

// Region motion per pixel area, in 1/10000: a motion confined to a few regions shows here.
void region_values(const struct frc_alg_data* ctx, int64_t* V) {
  const int64_t w = ctx->g_stfrcglb_para.frc_input_hsize;
  const int64_t h = ctx->g_stfrcglb_para.frc_input_vsize;
  for (int k = 0; k < FRC_RGN_CNT; ++k) {
    V[k] = 0;
    if (w == 0 || h == 0) continue;
    const int64_t r = ctx->scene_input_ro.region_mot[k];
    V[k] = (100 * r / w * 100) / h;
  }
}

// Row 7 (2:1:1:1:1) edits often leave motion in one or two bottom regions only: a scrolling
// ticker or a logo, not a new picture.
int row7_pattern(const int64_t* V) {
  bool p1 = V[9] > 768 && V[10] > 1024 && V[11] <= 4;
  for (int k = 0; k <= 8; ++k) p1 = p1 && V[k] <= 4;
  if (p1) return 1;
  const bool p2 = V[0] <= 4 && V[1] <= 9 && V[2] > 1280 && V[3] > 3072 && V[4] <= 4 && V[5] <= 4 && V[6] > 256 &&
                  V[7] > 768 && V[8] <= 4 && V[9] <= 4 && V[10] <= 4 && V[11] <= 4;
  return p2 ? 2 : 0;
}

const char* sc_word(int32_t s, int32_t hold) {
  if (s == hold + 1) return "clear_v_buf";
  if (s > 0) return "fallback";
  if (s == 0) return "normal";
  return "hold_on";
}

}  // namespace

extern "C" {

void frc_bad_edit_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  frc_dbg_table_defaults(&frc_dbg_table_bad_edit_ctrl, ctx);
}

void frc_bad_edit_state_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  struct frc_film_state* f = &ctx->film_state;
  f->badedit_glb_flag = 1;
  memset(f->badedit_flag_hist, 1, sizeof f->badedit_flag_hist);
  f->badedit_step_change = 0;
  f->badedit_flag_pre = 0;
  f->sc_state = 0;
}

int frc_badedit_glb_diff_check(struct frc_alg_data* ctx, uint32_t m) {
  if (ctx == nullptr) return 0;
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  const uint32_t* hist = fs->track.glb_hist;
  // Motions are unsigned 32-bit; products and sums are taken in 64 bits so that they never wrap.
  const int64_t M = hist[HIST_LAST];
  const int64_t P = hist[HIST_LAST - 1];

  int64_t V[FRC_RGN_CNT];
  region_values(ctx, V);

  // Right after a scene change the history before it says nothing about the new scene.
  uint32_t n = film_sc_flag == 1 ? 1u : (avg_num + 1u < p->new_motchk_avg_max ? avg_num + 1u : p->new_motchk_avg_max);
  avg_num = static_cast<uint8_t>(n);
  uint32_t cnt = n > 1 ? n : 1u;
  if (cnt > FRC_FILM_HIST) cnt = FRC_FILM_HIST;
  int64_t sum = 0;
  for (uint32_t i = 0; i < cnt; ++i) sum += hist[HIST_LAST - i];
  const int64_t avg = sum / cnt;
  int64_t sum8 = 0;
  for (int i = 1; i <= 8; ++i) sum8 += hist[HIST_LAST - i];
  const int64_t avgs = sum8 / 8;

  // The last big and the last small motion, each forgotten after seven frames of the other kind.
  if (big_flag_pre == 1) {
    new_gm_big_pre = film_sc_flag == 1 ? 0u : static_cast<uint32_t>(P);
    if (new_gm_small_cnt == 7) new_gm_small_pre = 0;
    new_gm_big_cnt = 0;
    new_gm_small_cnt = new_gm_small_cnt < 7 ? static_cast<uint8_t>(new_gm_small_cnt + 1) : 7;
  } else {
    if (new_gm_big_cnt == 7 || film_sc_flag == 1) new_gm_big_pre = 0;
    if (new_gm_big_cnt == 7) {
      new_gm_small_pre = 0;
      new_gm_big_cnt = 0;
    } else {
      new_gm_big_cnt++;
      new_gm_small_pre = static_cast<uint32_t>(P);
    }
    new_gm_small_cnt = 1;
  }
  const int64_t B = new_gm_big_pre;
  const int64_t S = new_gm_small_pre;
  const int64_t bc = new_gm_big_cnt;
  const int64_t sc = new_gm_small_cnt;

  // Scene change: a motion far above the recent level; it lasts while the motion keeps rising.
  int64_t r = 0;
  if (film_sc_flag == 1) {
    film_sc_flag = P < M ? 1 : 0;
  } else if (B > avgs) {
    r = clamp64(10000000 / B, p->new_motchk_scn_rmin_2, p->new_motchk_scn_rmax_2);
    film_sc_flag = 10 * M > B * r ? 1 : 0;
  } else {
    r = avgs == 0 ? p->new_motchk_scn_rmin_1
                  : clamp64(10000000 / avgs, p->new_motchk_scn_rmin_1, p->new_motchk_scn_rmax_1);
    film_sc_flag = 10 * M > avgs * r ? 1 : 0;
  }

  const int64_t L = p->new_motchk_rule1_min_th;
  const bool R1 = M > L && M > ((avg * p->new_motchk_rule1_ratio) >> 5);
  // Film rows repeat pictures, so a new one must stand out against the last big motion.
  const bool film_row = m != 0 && m != 7 && m != 9;
  const int64_t k = film_row && (S > L || bc <= 1) ? p->new_motchk_rule2_film_ratio : p->new_motchk_rule2_video_ratio;
  const bool R2 = R1 && M >= ((B * k) >> 5);
  const int64_t t = m == 0 ? static_cast<uint16_t>(p->new_motchk_rule3_ratio_2 * 4u) : p->new_motchk_rule3_ratio_2;
  bool u;
  bool g;
  if (B == 0 && (M < ((S * p->new_motchk_rule3_ratio_1) >> 1) || M * t < avgs)) {
    u = false;
    g = R1;
  } else {
    u = R2;
    g = R1 && !R2;
  }

  // A motion just above the small ones right after a big picture is a repeat with noise.
  bool result;
  bool w;
  if (g && sc == 1 && bc >= p->new_motchk_rule4_small_cnt) {
    const int64_t big_part = (B * (7 - bc > 0 ? 7 - bc : 0)) >> 6;
    const bool quiet = S * p->new_motchk_rule4_gain >= M * (bc + 10) || M <= (big_part > L ? big_part : L);
    result = !quiet;
    w = !quiet;
  } else {
    result = u;
    w = u;
  }

  int pattern = 0;
  if (m == 7 && result) {
    pattern = row7_pattern(V);
    if (pattern != 0) result = false;
  }

  fs->badedit_glb_flag = result ? 1 : 0;
  big_flag_pre = w ? 1 : 0;

  if (FRC_TRACE_ON(226)) {
    const uint8_t big = fs->track.big_hist[HIST_LAST];
    printk(KERN_INFO
           "frc: mot=%8d,hist=%d,final=%d,e=%d,avgn=%d,avg=%7d,avgs=%7d,big_p=%8d,big_cnt=%d,small_p=%6d,small_cnt=%d,"
           "r=%4d,gsc=%d,f1=%d,f2=%d,f3=%d,f4=%d,p=%d,m=%2d\n",
           static_cast<int32_t>(M), big, fs->badedit_glb_flag, big != fs->badedit_glb_flag ? 1 : 0,
           static_cast<int32_t>(n), static_cast<int32_t>(avg), static_cast<int32_t>(avgs), static_cast<int32_t>(B),
           static_cast<int32_t>(bc), static_cast<int32_t>(S), static_cast<int32_t>(sc), static_cast<int32_t>(r),
           film_sc_flag, R1 ? 1 : 0, R2 ? 1 : 0, u ? 1 : 0, w ? 1 : 0, pattern, static_cast<int32_t>(m));
    printk(KERN_INFO "frc: rgn12=[%6x,%6x,%6x,%6x,  %6x,%6x,%6x,%6x,  %6x,%6x,%6x,%6x]", static_cast<int32_t>(V[0]),
           static_cast<int32_t>(V[1]), static_cast<int32_t>(V[2]), static_cast<int32_t>(V[3]),
           static_cast<int32_t>(V[4]), static_cast<int32_t>(V[5]), static_cast<int32_t>(V[6]),
           static_cast<int32_t>(V[7]), static_cast<int32_t>(V[8]), static_cast<int32_t>(V[9]),
           static_cast<int32_t>(V[10]), static_cast<int32_t>(V[11]));
  }
  return fs->badedit_glb_flag;
}

int frc_film_badedit_input_ctrl(struct frc_alg_data* ctx, uint32_t m, int F) {
  if (ctx == nullptr) return F;
  const struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  uint8_t* hist = fs->badedit_flag_hist;
  if (m >= FRC_FILM_ROWS) m = 0;
  const film_cadence_entry& row = row_of(m);
  const uint8_t H = fs->badedit_glb_flag;
  const uint8_t H1 = badedit_glb_flag_p1;
  const uint8_t H2 = badedit_glb_flag_p2;
  const uint8_t H3 = badedit_glb_flag_p3;
  const uint8_t H4 = badedit_glb_flag_p4;

  const uint32_t n_mode = fs->track.n_mode;
  const bool video_on = p->bade_video_on == 1 && n_mode < 32 && ((p->film_cadence_switch >> n_mode) & 1u) != 0;

  if (fs->stage_sync.frm.inp_frm_cnt == 0) {
    memset(hist, 1, FRC_FILM_HIST);
    zeros_cnt = 20;
    if (p->bade_start_check == 1) start_cnt = 3;
  } else {
    for (int i = 0; i < HIST_LAST; ++i) hist[i] = hist[i + 1];
  }
  // The flag written k frames ago.
  auto past = [&](int k) { return hist[HIST_LAST - k]; };

  // Frames after a new picture that cannot carry another one.
  uint32_t a;
  if (m == 0 && H == 0 && H1 == 1 && H2 == 1) {
    max_zeros_hold_cnt = 3;
    a = 1;
  } else if (max_zeros_hold_cnt != 0) {
    max_zeros_hold_cnt--;
    a = 1;
  } else {
    a = row.ref_refresh;
  }

  uint32_t t;
  bool start;
  if (m != 0) {
    t = row.badedit_win < FRC_FILM_HIST ? row.badedit_win : FRC_FILM_HIST;
    start = H == 1;
  } else {
    t = 10;
    // Video with the pulses of an edited film in it: the zero allowance starts afresh.
    const bool pa = H1 == 1 && H2 == 1 && H == 0 && H3 == 0 && H4 == 0 && past(4) == 1 && past(3) == 1;
    const bool pb = H1 == 1 && H == 0 && H2 == 0 && H3 == 0 && H4 == 0 && past(4) == 1 && past(3) == 1 && past(2) == 1;
    bool pc = false;
    if (H1 == 1 && H3 == 1 && H == 0 && H2 == 0 && H4 == 0 && past(4) == 1 && past(2) == 1) {
      const int32_t dw = static_cast<int32_t>(bits(KILN_READ_FRC_REG(0x8A66), 16, 13));
      const int32_t dh = static_cast<int32_t>(bits(KILN_READ_FRC_REG(0x8A66), 0, 13));
      const int32_t area = dw * dh;
      const int32_t prev = static_cast<int32_t>(fs->track.glb_hist[HIST_LAST - 1]);
      pc = area != 0 && prev / area > 159;
    }
    if (pa || pb || pc) zeros_cnt = 20;
    start = H == 1 || !video_on || fs->mix.mix_mode != 0;
  }
  badedit_glb_flag_p4 = H3;
  badedit_glb_flag_p3 = H2;
  badedit_glb_flag_p2 = H1;
  badedit_glb_flag_p1 = H;

  uint8_t v;
  if (start) {
    v = 1;
    cadence_start_flag = 1;
    zeros_cnt = 0;
  } else {
    if (zeros_cnt <= a) {
      v = 0;
    } else if (cadence_start_flag == 1) {
      v = 1;
      cadence_start_flag = 0;
    } else {
      v = F != 0 ? 1 : 0;
    }
    zeros_cnt = zeros_cnt < 20 ? static_cast<uint8_t>(zeros_cnt + 1) : 20;
  }
  if (start_cnt != 0) {
    v = 1;
    zeros_cnt = 20;
  }
  // 24P cinema keeps the cadence's own rhythm.
  if (ctx->glb_state.flag_24p == 1) v = F != 0 ? 1 : 0;

  hist[HIST_LAST] = v;
  fs->film_new_frame_flag = v;
  uint32_t c = 0;
  for (uint32_t i = 0; i < t; ++i) c += hist[HIST_LAST - i] == 1 ? 1u : 0u;
  fs->flag_cnt = static_cast<uint8_t>(c);
  fs->set_sum = static_cast<uint8_t>(t);

  FRC_TRACE(243,
            "frc: inp:glb_mot=%8d,hist=%d,set=%d,film_phs=%2d,flag_cnt=%2d,set_sum=%d,start_cnt=%d,mode=%2d,mix=%d,"
            "p1=%d,p2=%d,p3=%d,p4=%d",
            static_cast<int32_t>(KILN_READ_FRC_REG(0x8D1E)), H, v, fs->film_phase, fs->flag_cnt, fs->set_sum,
            start_cnt, static_cast<int32_t>(m), fs->mix.mix_mode, badedit_glb_flag_p1, badedit_glb_flag_p2,
            badedit_glb_flag_p3, badedit_glb_flag_p4);

  if (start_cnt != 0) start_cnt--;
  return v;
}

int frc_film_badedit_ctrl(struct frc_alg_data* ctx, uint32_t mode, int flag) {
  frc_badedit_glb_diff_check(ctx, mode);
  return frc_film_badedit_input_ctrl(ctx, mode, flag);
}

void frc_film_badedit_output_ctrl(struct frc_alg_data* ctx, int32_t unused, int32_t a, int32_t b) {
  (void)unused;
  if (ctx == nullptr) return;
  struct frc_film_state* fs = &ctx->film_state;
  const int64_t n = fs->stage_sync.frm.frc_n;
  const int64_t den = static_cast<int64_t>(b) * fs->stage_sync.frm.frc_m;
  if (den == 0) {
    fs->step_base = 0;
    return;
  }
  fs->step_base = static_cast<uint32_t>(((static_cast<int64_t>(a) * n * (1LL << 23)) / den) >> 4);
}

void frc_scene_change_flag_set(struct frc_alg_data* ctx, int32_t f, int32_t X) {
  if (ctx == nullptr) return;
  struct frc_film_state* fs = &ctx->film_state;
  // The hold must leave room for the scene-change state above it in a signed byte.
  int32_t H = ctx->g_stfilm_ctrl_para.sc_fallback_hold_cnt;
  if (H > 126) H = 126;
  const uint8_t i = static_cast<uint8_t>(bits(KILN_READ_FRC_REG(0x80A3), 0, 4));
  const uint32_t r8113 = KILN_READ_FRC_REG(0x8113);
  const uint8_t prv = static_cast<uint8_t>(bits(r8113, 16, 4));
  const uint8_t cur_id = static_cast<uint8_t>(bits(r8113, 12, 4));
  const uint8_t nxt_id = static_cast<uint8_t>(bits(r8113, 8, 4));
  // Past half an input frame of output phase the output has moved on by one buffer.
  const uint32_t s = bits(KILN_READ_FRC_REG(0x8007), 12, 8) + bits(KILN_READ_FRC_REG(0x8114), 12, 12);
  const uint8_t cur = s > 126 ? cur_id : prv;
  const uint8_t nxt = s > 126 ? nxt_id : cur_id;

  int32_t st = fs->sc_state;
  if (st > 0 && st != H + 1) st--;
  if (f == 1 && st == 0) {
    sc_inp_idx = static_cast<uint8_t>(static_cast<uint32_t>(X) & 0xFu);
    st = -1;
    sc_dae_idx = NO_ID;
    if (i == sc_inp_idx) sc_dae_idx = nxt_id;
  } else if (sc_inp_idx == i && st == -1) {
    sc_dae_idx = nxt_id;
  }
  if (st == -1 && nxt == sc_dae_idx) st = H + 1;
  if (st == H + 1 && cur == sc_dae_idx) st = H;
  fs->sc_state = static_cast<int8_t>(st);

  FRC_TRACE(210, "frc: in_id=%d, pcn_id=[%d, %d, %d], sc_flag=%d, sc_inp=%d, sc_dae=%d, static=%2d: %s\n", i, prv,
            cur_id, nxt_id, f, sc_inp_idx, sc_dae_idx, st, sc_word(st, H));
}

}  // extern "C"
