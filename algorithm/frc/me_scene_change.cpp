// ME scene change: the ME stage's own cut judgement. A cut shows up as a SAD and bad-SAD jump
// between the three ME block groups, as a sudden change of the activity counts, as a
// clear-buffer readout with real motion, or as global motion far above its big-motion average.
// The rules, patches and dehalo read the one-frame flags built here.
#include <kernel/minmax.h>
#include <kernel/printk.h>

#include "dbg_field.h"
#include "frc_trace.h"
#include "me_steps.h"

// Block 6 of the debug interface, in show order. The bad-count factors and the dehalo-off
// margins have no store name; they are loaded with the block and kept out of the text.
#define F(f, d) FRC_DBG_FIELD_D(g_stscnchgdet_para, f, d)
static const frc_dbg_field scene_chg_fields[] = {
    F(vp_off_fwdet_en, 1),
    F(schg_glb_sad_dif_thd0, 600),
    F(schg_det_en0, 0x82),
    F(schg_strict_mod0, 1),
    F(schg_glb_sad_dif_thd1, 600),
    F(schg_det_en1, 0x82),
    F(schg_strict_mod1, 1),
    F(scn_chg_glbmot_highf_ratio, 75),
    F(scn_chg_glbmot_lowf_ratio, 150),
    F(scn_chg_glbmot_big_ratio, 80),
    F(scn_chg_glbmot_avg_cnt, 5),
    F(glb_act_hi_cnt, 5),
    F(glb_act_hi_x_diff_th, 300),
    F(glb_act_hi_y_diff_th, 300),
    F(glb_act_lo_x_diff_th, 5000),
    F(glb_act_lo_y_diff_th, 5000),
    F(scene_change_glb_mot_th, 1000000),
    F(scene_change_flag_conds_en, 7),
};
static const frc_dbg_field scene_chg_hidden_fields[] = {
    F(schg_bad_th0_0, 1),   F(schg_bad_th0_1, 40),  F(schg_bad_th0_2, 40),  F(fwdet_sad_dif_th, 120),
    F(fwdet_bad_th_0, 1),   F(fwdet_bad_th_1, 10),  F(fwdet_bad_th_2, 10),  F(schg_bad_th1_0, 40),
    F(schg_bad_th1_1, 1),   F(schg_bad_th1_2, 1),
};
#undef F
const struct frc_dbg_table frc_dbg_table_scene_chg_detect = {"g_stscnchgdet_para", scene_chg_fields,
                                                             FRC_DBG_COUNT(scene_chg_fields)};

namespace {

const struct frc_dbg_table scene_chg_hidden = {"g_stscnchgdet_para", scene_chg_hidden_fields,
                                               FRC_DBG_COUNT(scene_chg_hidden_fields)};

constexpr uint32_t act_hist_len_max = FRC_ACT_HIST_MAX;
// An activity count this high at the start of the history is a busy picture; losing most of
// it at once is a cut to a flat one.
constexpr uint32_t act_lo_busy = 20000;
// Film-detect hold after a SAD cut: longer for the slow cadences, whose repeated pictures
// would otherwise re-trigger on the next new picture.
constexpr uint8_t fwdet_hold_film = 9;
constexpr uint8_t fwdet_hold_video = 4;

// What the detector sees of one ME block group.
struct blk_view {
  int64_t s;  // mean SAD per block
  uint64_t b;  // bad-SAD blocks
  uint64_t a;  // blocks
};

blk_view view_of(const struct frc_me_blk_group& g) {
  blk_view v;
  v.s = g.blk_cnt != 0 ? static_cast<int64_t>(g.sad_sum) / static_cast<int64_t>(g.blk_cnt) : 0;
  v.b = g.bad_sad;
  v.a = g.blk_cnt;
  return v;
}

// A bad-count factor of 1/256 applied to a block count.
uint64_t part_of(uint32_t k, uint64_t a) { return (static_cast<uint64_t>(k) * a) >> 8; }

// One condition set: bit 7 of the enable arms it, bits 0 and 1 pick the conditions, the mode
// says whether one picked condition suffices or all are needed.
bool set_flag(uint32_t en, uint32_t mode, bool c0, bool c1) {
  if ((en & 0x80u) == 0) return false;
  const bool use0 = (en & 1u) != 0;
  const bool use1 = (en & 2u) != 0;
  if (mode != 0) return (use0 && c0) || (use1 && c1);
  return (en & 0x7Fu) != 0 && (!use0 || c0) && (!use1 || c1);
}

void trace_set(int set, bool c0, bool c1, const blk_view* v) {
  if (!FRC_TRACE_ON(440)) return;
  FRC_TRACE(440, "frc: schg_flg[%d]\n", set);
  FRC_TRACE(440, "frc: cond0=%d, cond1=%d\n", c0 ? 1 : 0, c1 ? 1 : 0);
  FRC_TRACE(440, "frc: glb_sad0=%d, glb_sad1=%d, glb_sad2=%d\n", static_cast<int>(v[0].s),
            static_cast<int>(v[1].s), static_cast<int>(v[2].s));
  FRC_TRACE(440, "frc: glb_bad_sad_cnt0=%d, glb_bad_sad_cnt1=%d, glb_bad_sad_cnt2=%d\n",
            static_cast<int>(static_cast<uint32_t>(v[0].b)), static_cast<int>(static_cast<uint32_t>(v[1].b)),
            static_cast<int>(static_cast<uint32_t>(v[2].b)));
}

// Rise from the oldest to the newest entry, 0 when it fell.
uint32_t rise(const uint32_t* h, uint32_t n) { return n != 0 && h[n - 1] > h[0] ? h[n - 1] - h[0] : 0u; }
// Fall from the oldest to the newest entry, 0 when it rose.
uint32_t fall(const uint32_t* h, uint32_t n) { return n != 0 && h[0] > h[n - 1] ? h[0] - h[n - 1] : 0u; }
uint32_t oldest(const uint32_t* h, uint32_t n) { return n != 0 ? h[0] : 0u; }

}  // namespace

extern "C" {

void scene_change_param_init(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  frc_dbg_table_defaults(&frc_dbg_table_scene_chg_detect, ctx);
  frc_dbg_table_defaults(&scene_chg_hidden, ctx);
  struct frc_me_scene_change_state* st = &ctx->me_scene_change_state;
  st->clvbuf_flag = 0;
  st->gbm_flag = 0;
  st->fwdet_flag = 0;
  st->fwdet_hold_cnt = 0;
  st->schg_out_flag = 0;
  st->fast_flag = 0;
  st->vp_off_fwdet_flag = 0;
  // The big-motion average starts with the film state, which clears it.
}

void scene_change_detect(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scnchgdet_para* p = &ctx->g_stscnchgdet_para;
  struct frc_me_scene_change_state* st = &ctx->me_scene_change_state;
  blk_view v[3];
  for (uint32_t j = 0; j < 3; ++j) v[j] = view_of(ctx->scene_dae_ro_2.blk[j]);

  // Dehalo-off: a milder SAD jump of the outer groups, or bad blocks only outside group 0.
  {
    const int64_t th = p->fwdet_sad_dif_th;
    const bool sad = v[1].s >= v[0].s + th || v[2].s >= v[0].s + th;
    const bool bad = v[0].b < part_of(p->fwdet_bad_th_0, v[0].a) &&
                     (v[1].b > part_of(p->fwdet_bad_th_1, v[1].a) || v[2].b > part_of(p->fwdet_bad_th_2, v[2].a));
    st->vp_off_fwdet_flag = p->vp_off_fwdet_en != 0 && (sad || bad) ? 1 : 0;
  }

  // Set A: groups 1 and 2 turn bad while group 0 stays good.
  const int64_t th_a = p->schg_glb_sad_dif_thd0;
  const bool a0 = v[1].s >= v[0].s + th_a && v[2].s >= v[0].s + th_a;
  const bool a1 = v[0].b < part_of(p->schg_bad_th0_0, v[0].a) && v[1].b > part_of(p->schg_bad_th0_1, v[1].a) &&
                  v[2].b > part_of(p->schg_bad_th0_2, v[2].a);
  // Set B: the other way round.
  const int64_t th_b = p->schg_glb_sad_dif_thd1;
  const bool b0 = v[0].s >= v[1].s + th_b && v[0].s >= v[2].s + th_b;
  const bool b1 = v[0].b > part_of(p->schg_bad_th1_0, v[0].a) && v[1].b < part_of(p->schg_bad_th1_1, v[1].a) &&
                  v[2].b < part_of(p->schg_bad_th1_2, v[2].a);
  const bool flag_a = set_flag(p->schg_det_en0, p->schg_strict_mod0, a0, a1);
  const bool flag_b = set_flag(p->schg_det_en1, p->schg_strict_mod1, b0, b1);

  // One cut raises the flag once; the hold keeps the frames right after it quiet.
  if (flag_a || flag_b) {
    st->fwdet_flag = 1;
    if (st->fwdet_hold_cnt != 0) {
      st->fwdet_flag = 0;
      --st->fwdet_hold_cnt;
    } else {
      const uint8_t mode = ctx->film_state.film_mode;
      st->fwdet_hold_cnt = mode >= 13 && mode <= 16 ? fwdet_hold_film : fwdet_hold_video;
    }
  } else {
    st->fwdet_flag = 0;
    if (st->fwdet_hold_cnt != 0) --st->fwdet_hold_cnt;
  }

  trace_set(0, a0, a1, v);
  trace_set(1, b0, b1, v);
}

void scene_change_flag(struct frc_alg_data* ctx) {
  if (ctx == nullptr) return;
  const struct frc_scnchgdet_para* p = &ctx->g_stscnchgdet_para;
  const struct frc_scene_dae_ro_2* r = &ctx->scene_dae_ro_2;
  const struct frc_inp2dae_info* in = &ctx->inp2dae_info;
  struct frc_me_scene_change_state* st = &ctx->me_scene_change_state;

  // Activity: high-activity counts appearing from nothing, or a busy picture losing its low
  // activity, within the history window. An empty window shows no change.
  const uint32_t n = min(static_cast<uint32_t>(p->glb_act_hi_cnt), act_hist_len_max);
  const uint32_t hi_x_diff = rise(r->glb_act_hi_x_hist, n);
  const uint32_t hi_y_diff = rise(r->glb_act_hi_y_hist, n);
  const uint32_t lo_x_diff = fall(r->glb_act_lo_x_hist, n);
  const uint32_t lo_y_diff = fall(r->glb_act_lo_y_hist, n);
  const bool fast = (hi_x_diff > p->glb_act_hi_x_diff_th && oldest(r->glb_act_hi_x_hist, n) == 0) ||
                    (hi_y_diff > p->glb_act_hi_y_diff_th && oldest(r->glb_act_hi_y_hist, n) == 0) ||
                    (lo_x_diff > p->glb_act_lo_x_diff_th && oldest(r->glb_act_lo_x_hist, n) > act_lo_busy) ||
                    (lo_y_diff > p->glb_act_lo_y_diff_th && oldest(r->glb_act_lo_y_hist, n) > act_lo_busy);
  st->fast_flag = fast ? 1 : 0;
  FRC_TRACE(445, "frc: fast_flag=%d,hi_x_diff=%6d,hi_y_diff=%6d,lo_x_diff=%6d,lo_y_diff=%6d\n", st->fast_flag,
            static_cast<int>(hi_x_diff), static_cast<int>(hi_y_diff), static_cast<int>(lo_x_diff),
            static_cast<int>(lo_y_diff));
  FRC_TRACE(446, "frc: hi_x_cnt=%6d,hi_y_cnt=%6d,hi_x_diff=%6d,hi_y_diff=%6d\n",
            static_cast<int>(r->glb_act_hi_x_cnt), static_cast<int>(r->glb_act_hi_y_cnt),
            static_cast<int>(hi_x_diff), static_cast<int>(hi_y_diff));
  FRC_TRACE(447, "frc: lo_x_cnt=%6d,lo_y_cnt=%6d,lo_x_diff=%6d,lo_y_diff=%6d\n",
            static_cast<int>(r->glb_act_lo_x_cnt), static_cast<int>(r->glb_act_lo_y_cnt),
            static_cast<int>(lo_x_diff), static_cast<int>(lo_y_diff));

  // The hardware asks for its buffers to be cleared; believe it only with real motion.
  st->clvbuf_flag = ctx->scene_dae_ro.me_flags[4] != 0 && in->all_film_norm_4k >= ctx->st_me_rule_para.mer4_glb_motion_eq0_th
                        ? 1
                        : 0;

  // Global motion far above what big-motion frames usually carry. Compared as unsigned
  // 32-bit values, the product kept wide.
  const uint32_t mot = static_cast<uint32_t>(in->glb_mot);
  const uint64_t big_th =
      static_cast<uint64_t>(static_cast<uint32_t>(ctx->film_state.glb_m_big_avg)) * p->scn_chg_glbmot_big_ratio / 10u;
  st->gbm_flag = ctx->film_state.glb_m_big_avg != 0 && mot > big_th && mot > p->scene_change_glb_mot_th ? 1 : 0;

  // The average follows only the frames the film detector calls big motion.
  if (ctx->film_state.track.big_hist[FRC_FILM_HIST - 1] != 0) {
    const int64_t cnt = p->scn_chg_glbmot_avg_cnt;
    ctx->film_state.glb_m_big_avg =
        cnt != 0 ? static_cast<int32_t>((static_cast<int64_t>(in->glb_mot) + static_cast<int64_t>(ctx->film_state.glb_m_big_avg) * (cnt - 1)) / cnt)
                 : 0;
  }

  const uint32_t en = p->scene_change_flag_conds_en;
  st->schg_out_flag = (st->clvbuf_flag != 0 && (en & 1u) != 0) || (st->gbm_flag != 0 && (en & 2u) != 0) ||
                              (st->fwdet_flag != 0 && (en & 4u) != 0)
                          ? 1
                          : 0;
  FRC_TRACE(442, "frc: clvbuf_flag=%d,gbm_flag=%d,fwdet_flag=%d,glb_all=%9d,glb_b_avg8=%8d\n", st->clvbuf_flag,
            st->gbm_flag, st->fwdet_flag, static_cast<int>(in->glb_mot), static_cast<int>(ctx->film_state.glb_m_big_avg));
  FRC_TRACE(443, "frc: gbm_flag=%d,glb_m_all=%9d,glb_m_big_avg=%8d\n", st->gbm_flag, static_cast<int>(in->glb_mot),
            static_cast<int>(ctx->film_state.glb_m_big_avg));
}

}  // extern "C"
