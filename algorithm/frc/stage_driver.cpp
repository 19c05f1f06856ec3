// Stage drivers: the host calls each at its own point of the hardware pipeline (input, motion
// estimation, motion compensation, MC vsync). Each runs its stage's detectors and controllers
// in a fixed order and passes per-frame records on to later stages through the queues. Several
// frames are in flight, and the hardware names them by 4-bit buffer ids: senders note where
// each id's record went, so that a receiver told to resynchronise can jump to it.
#include "stage_driver.h"

#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "bad_edit.h"
#include "frc_trace.h"
#include "bbd.h"
#include "film_detect.h"
#include "film_output.h"
#include "frc_alg_data.h"
#include "global_ctrl.h"
#include "logo.h"
#include "mc_ctrl.h"
#include "me_ctrl.h"
#include "queue.h"
#include "region_fb.h"
#include "scene.h"
#include "vp_ctrl.h"

namespace {

// New-frame pattern of each cadence: bit p set when the input frame at phase p is a new
// picture. Video and the cadences not listed have a new picture on every frame of their
// one-frame loop (pattern 1).
constexpr uint32_t cadence_pattern[FRC_FILM_MODE_NUM] = {
    0x1,    0x1,     0x5,      0x95,     0x55,    0x295,  0x1,    0x1F,   0x255,
    0xF,    0x155,   0x1,      0x49,     0x1,     0x11,   0x1,    0x81,   0xB,
    0x555555, 0x555533, 0x3,   0x4111,   0x44111, 0x1,    0x1001, 0x1111, 0x45,
};

// New pictures per input frame of each cadence, in 1/128.
constexpr uint8_t film_ratio[FRC_FILM_MODE_NUM] = {128, 64, 51, 51, 51, 53, 32, 106, 53, 102, 53, 42, 38, 25,
                                                   25,  21, 17, 76, 61, 61, 64, 25, 26,  12, 12, 25, 38};

constexpr int32_t sat_max = 0x7fffffff;

bool record_missing(const struct frc_host_data* rec) {
  if (rec != nullptr) return false;
  printk(KERN_INFO "frc_data_alg: init failed");
  return true;
}

uint32_t bits(uint32_t v, uint32_t lsb, uint32_t width) { return (v >> lsb) & ((1u << width) - 1u); }

// Frame counters that wrap but never return to 0 once started (-1 steps to 1).
int32_t wrap_step(int32_t c) {
  uint32_t u = static_cast<uint32_t>(c) + 1u;
  if (u == 0) u = 1;
  return static_cast<int32_t>(u);
}

int32_t sat_step(int32_t c) { return c < sat_max ? c + 1 : c; }

// Entry 0 takes the newest forced flag and level; older ones move one place down.
void delay_push(uint8_t* line, int32_t flag, int32_t level) {
  for (int i = FRC_FB_DELAY_LEN - 1; i > 0; --i) {
    line[i] = line[i - 1];
    line[FRC_FB_DELAY_LEN + i] = line[FRC_FB_DELAY_LEN + i - 1];
  }
  line[0] = static_cast<uint8_t>(flag);
  line[FRC_FB_DELAY_LEN] = static_cast<uint8_t>(level);
}

// Rows and columns of the fine fallback grid in use, bounded by its storage.
void grid_dims(const struct frc_region_fb_state* r, uint32_t* rows, uint32_t* cols) {
  *rows = min(2u * r->region_rows, static_cast<uint32_t>(FRC_FB_GRID_ROWS));
  *cols = min(2u * r->region_cols, static_cast<uint32_t>(FRC_FB_GRID_COLS));
}

// The record carries the grid packed row-major with the row length in use.
void grid_pack(const struct frc_region_fb_state* r, int32_t* out) {
  uint32_t rows = 0;
  uint32_t cols = 0;
  grid_dims(r, &rows, &cols);
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t j = 0; j < cols; ++j) out[i * cols + j] = r->region_fb_level[FRC_FB_GRID_COLS * i + j];
}

void grid_unpack(struct frc_region_fb_state* r, const int32_t* in) {
  uint32_t rows = 0;
  uint32_t cols = 0;
  grid_dims(r, &rows, &cols);
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t j = 0; j < cols; ++j)
      r->region_fb_level[FRC_FB_GRID_COLS * i + j] = static_cast<uint8_t>(in[i * cols + j]);
}

// The force-fallback delay entry the MC stage applies. Depths past the line take its oldest
// entry rather than reading beyond it.
uint32_t delay_index(uint8_t force_fb_delay_num) {
  return min(static_cast<uint32_t>(force_fb_delay_num), static_cast<uint32_t>(FRC_FB_DELAY_LEN - 1));
}

// Input id of the current input frame, from the buffer the hardware is filling.
uint8_t input_buffer_id() {
  const uint32_t r8089 = KILN_READ_FRC_REG(0x8089);
  return static_cast<uint8_t>((KILN_READ_FRC_REG(0xD020) & 1u) != 0 ? bits(r8089, 0, 4) : bits(r8089, 16, 4));
}

// Input id of the frame the ME stage works on.
uint8_t dae_input_id(const struct frc_stage_frame* s) {
  if ((KILN_READ_FRC_REG(0xD020) & 1u) == 0) return s->inp_new_id;
  const uint32_t f = bits(KILN_READ_FRC_REG(0x83F1), 4, 4);
  if (bits(KILN_READ_FRC_REG(0x83EA), 0, 3) != 3) return static_cast<uint8_t>(f);
  const uint32_t r80ab = KILN_READ_FRC_REG(0x80AB);
  const uint32_t c = (r80ab & 0x10u) != 0 ? 16u : bits(r80ab, 0, 4);
  if (c == 0) return 0;
  return static_cast<uint8_t>((f + c - 1u) % c);
}

// Output buffer count: a set bit 20 means all sixteen buffers.
uint32_t out_buf_num() {
  const uint32_t r = KILN_READ_FRC_REG(0x802F);
  return (r & (1u << 20)) != 0 ? 16u : bits(r, 16, 5);
}

// Input buffer count.
uint32_t in_buf_num() { return bits(KILN_READ_FRC_REG(0x80AB), 8, 5); }

// Output phase step in 1/2^19 of an input frame per output frame. The register field is 20
// bits: a step of two input frames or more is held at the field's maximum instead of wrapping
// to a standstill.
uint32_t output_step(uint32_t ratio, uint32_t n, uint32_t m) {
  if (m == 0) return 0;
  const int64_t step = ((static_cast<int64_t>(ratio) * n * 65536) / m) >> 4;
  return step > FRC_STEP_MAX ? FRC_STEP_MAX : static_cast<uint32_t>(step);
}

}  // namespace

extern "C" {

int hw_set_inp_loop_tab_switch(uint32_t mode, uint32_t phase) {
  const uint32_t pattern = mode >= 2 && mode < FRC_FILM_MODE_NUM ? cadence_pattern[mode] : 1u;
  return static_cast<int>((pattern >> min(phase, 31u)) & 1u);
}

int hw_set_step_switch(uint32_t mode) { return mode < FRC_FILM_MODE_NUM ? film_ratio[mode] : 128; }

void config_inp_ofrm_flg_fw(uint32_t value) { KILN_WRITE_FRC_BITS(0x80AF, value, 0, 1); }
void config_dae_ofrm_step_at_inp_site_fw(uint32_t value) { KILN_WRITE_FRC_BITS(0x8008, value, 0, 12); }
void config_dae_ofrm_step_at_dae_site_fw(uint32_t value) { KILN_WRITE_FRC_BITS(0x8007, value, 0, 20); }

int frc_sw_inp(struct frc_host_data* rec) {
  if (record_missing(rec)) return 0;
  struct frc_alg_data* ctx = frc_get_alg_data();
  struct frc_film_state* film = &ctx->film_state;
  struct frc_stage_frame* s = &film->stage_sync.frm;
  FRC_TRACE(877, "frc: %s ------------inp\n", "frc_sw_inp");

  // The hardware's own cadence tracker gives a first new-frame decision.
  const uint32_t r8117 = KILN_READ_FRC_REG(0x8117);
  uint32_t mode = bits(r8117, 8, 8);
  uint32_t phase = bits(r8117, 0, 8);
  int32_t flag = hw_set_inp_loop_tab_switch(mode, phase);
  const int32_t hw_flag = flag;
  KILN_WRITE_FRC_BITS(0x80AF, static_cast<uint32_t>(flag), 0, 1);

  s->frc_n = rec->frc_n;
  s->frc_m = rec->frc_m;

  frc_bbd_inp_window_ctrl();
  frc_scene_detect_input_ro(ctx);
  const int film_flag = frc_film_detect_ctrl(ctx, rec);
  frc_scene_detect_input(ctx, static_cast<uint8_t>(film_flag));

  if (ctx->g_stfilm_ctrl_para.film_ctrl_en == 1) {
    phase = film->film_phase;
    flag = film_flag;
    mode = film->film_mode;
  }

  const uint8_t id = input_buffer_id();
  s->inp_phase = static_cast<uint8_t>(phase);
  if (film->glb_change_flag == 1) s->sc_inp_id = id;

  struct frc_trans* trans = frc_get_trans();
  if (flag == 1) {
    s->inp_new_id = id;
    s->inp2me_wr_idx[id] = trans->inp2me.new_frame_flag.wr_idx;
    const uint32_t count = in_buf_num();
    const uint8_t prev_id = s->inp_prev_id & (FRC_BUF_ID_NUM - 1);
    const uint8_t prev_place = s->inp_place[prev_id];
    const uint8_t place = count == 0 ? 0 : static_cast<uint8_t>((prev_place + 1u) % count);
    FRC_TRACE(235, "frc: inp_id=%d, pre_id=%d, inp_pt=%d, pre_pt=%d", id, prev_id, place, prev_place);
    s->inp_prev_id = id;
    s->inp_place[id] = place;
    s->inp_id_phase[id] = static_cast<uint8_t>(phase);
  }

  const struct frc_scene_input_ro* in = &ctx->scene_input_ro;
  struct inp2me_data me = {};
  me.glb_mot = static_cast<int32_t>(KILN_READ_FRC_REG(0x8D1E));
  me.new_frame_flag = flag;
  me.flag_cnt = film->flag_cnt;
  me.set_sum = film->set_sum;
  me.sc_inp_id = s->sc_inp_id;
  me.glb_change_flag = film->glb_change_flag;
  me.frm_idx = s->inp_frm_cnt;
  me.film_phase = static_cast<int32_t>(phase);
  me.film_mode = static_cast<int32_t>(mode);
  for (int k = 0; k < FRC_RGN_CNT; ++k) {
    me.region_mot[k] = static_cast<int32_t>(in->region_mot[k]);
    me.region_mot_latch[k] = static_cast<int32_t>(in->region_mot_latch[k]);
  }
  me.glb_mot_latch = static_cast<int32_t>(in->glb_motion_latch);
  me.inp_id = id;
  inp2me_tx(&me);
  FRC_TRACE(244, "frc: inp_data: frm_idx=%3d,glb_mot=%8d,inp_ofrm_vld=%d,id=%d,film_phase=%d,mode=%d", me.frm_idx,
           me.glb_mot, me.new_frame_flag, id, me.film_phase, me.film_mode);

  if (flag == 1) {
    s->inp2mc_wr_idx[id] = trans->inp2mc.inp_id.wr_idx;
    struct inp2mc_data mc = {};
    mc.inp_id = id;
    mc.glb_mot_latch = me.glb_mot_latch;
    for (int k = 0; k < FRC_RGN_CNT; ++k) mc.region_mot_latch[k] = me.region_mot_latch[k];
    inp2mc_tx(&mc);
    FRC_TRACE(246, "frc: inp_data: inp_id=%d,glb_mot=%8d,region_mot[0]=%8d", id, mc.glb_mot_latch,
             mc.region_mot_latch[0]);
  }

  if (FRC_TRACE_ON(241)) {
    const uint32_t r8089 = KILN_READ_FRC_REG(0x8089);
    printk(KERN_INFO
           "frc: inp: glb=%8d,inp_flg=%d,mode%2d,phase%2d,inp_org=%d,inp_in=%d,inp_out=%d,nr_full=%d,buf_num=%d\r\n",
           me.glb_mot, flag, mode, phase, hw_flag, bits(r8089, 0, 4), bits(r8089, 16, 4),
           static_cast<int32_t>(KILN_READ_FRC_REG(0x808B)), in_buf_num());
  }
  if (FRC_TRACE_ON(250)) {
    printk(KERN_INFO
           "frc: Prt_INP:is_p=%d,INP_cnt=%5d,glb_mot_all=%8d,glb_flag=%d,mode=%d,phase=%d,rpix_fid=%d,obuf_fid=%d,"
           "ibuf_num=%d,obuf_num=%d,nr_dae_lv=%d,frc_dae_lv=%d",
           flag, s->inp_frm_cnt, me.glb_mot, film->glb_change_flag, mode, phase,
           static_cast<int32_t>(KILN_READ_FRC_REG(0x83E7)), bits(KILN_READ_FRC_REG(0x8113), 12, 4), in_buf_num(),
           out_buf_num(), static_cast<int32_t>(KILN_READ_FRC_REG(0x808B)),
           static_cast<int32_t>(KILN_READ_FRC_REG(0x8091)));
  }

  s->inp_frm_cnt = wrap_step(s->inp_frm_cnt);
  s->inp_sat_cnt = sat_step(s->inp_sat_cnt);
  return flag;
}

void frc_sw_dae(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
  struct frc_alg_data* ctx = frc_get_alg_data();
  struct frc_film_state* film = &ctx->film_state;
  struct frc_stage_frame* s = &film->stage_sync.frm;
  struct frc_stage_hold* h = &film->stage_sync.hold;
  FRC_TRACE(877, "frc: %s -------------------dae\n", "frc_sw_dae");

  const uint8_t me_id = static_cast<uint8_t>(bits(KILN_READ_FRC_REG(0x80A3), 0, 4));
  const uint32_t r8114 = KILN_READ_FRC_REG(0x8114);  // output phases, carried on by the ME-to-MC record
  const uint32_t ophase = bits(r8114, 0, 12);
  const uint32_t ophase_me = bits(r8114, 12, 12);
  const uint32_t r8113 = KILN_READ_FRC_REG(0x8113);
  const bool resync = (r8113 & (1u << 20)) != 0;
  const uint8_t cur_out_id = static_cast<uint8_t>(bits(r8113, 12, 4));
  const uint32_t r8117 = KILN_READ_FRC_REG(0x8117);

  // Plain output step of the hardware's cadence; film output refines it below.
  const uint32_t hw_mode = bits(r8117, 8, 8);
  if (hw_mode >= FRC_FILM_MODE_NUM && frc_module_log_level <= 1)
    printk(KERN_INFO "[%s]: <kiln>: film_mode ERROR", frc_module_name != nullptr ? frc_module_name : "");
  const uint32_t step_pre = bits(KILN_READ_FRC_REG(0x8007), 12, 8);
  const uint32_t step = output_step(static_cast<uint32_t>(hw_set_step_switch(hw_mode)), s->frc_n, s->frc_m);
  KILN_WRITE_FRC_BITS(0x8007, step, 0, 20);

  // Output phase within the m output frames of the ratio. The counter starts two frames ahead
  // of the first output frame, so the first two phases after a reset come out negative.
  if (s->frc_m == 0) {
    s->frc_phs = 0;
  } else {
    const int64_t rem = (static_cast<int64_t>(s->me_sat_cnt) - 2) % s->frc_m;
    s->frc_phs = static_cast<uint8_t>(static_cast<uint64_t>(rem) & 0xFFu);
  }

  s->dae_inp_id = dae_input_id(s);

  struct frc_trans* trans = frc_get_trans();
  int inp_id = 0;
  vpu_dequeue2(&trans->inp2me.inp_id, &inp_id, 0, 0);
  const int empty = vpu_is_queue_empty(&trans->inp2me.glb_mot) ? 1 : 0;
  const int force = empty == 0 && resync ? 1 : 0;
  struct inp2me_data in = {};
  inp2me_rx(force, s->inp2me_wr_idx[me_id], &in);

  uint8_t mode = 0;
  if (rec->game_mode < 64) {
    mode = static_cast<uint8_t>(bits(KILN_READ_FRC_REG(0x8116), 8, 8));
  } else {
    // Low-delay path: the film mode follows the frame to the output buffer it lands in.
    h->mode_list[me_id] = static_cast<uint8_t>(in.film_mode);
    mode = h->mode_list[cur_out_id];
  }

  FRC_TRACE(244,
            "frc: dae_data: frm_idx=%3d,inp_ofrm_vld=%d,step_pre=%3d,mc_phs=%3d,force=%d,force_idx=%2d,empty=%d,"
            "dae_id=%d,inp_id=%d,mode=%d",
            in.frm_idx, in.new_frame_flag, step_pre, s->frc_phs, force, s->inp2me_wr_idx[me_id], empty, me_id, inp_id,
            mode);

  frc_bbd_dae_window_ctrl();
  frc_film_output(ctx, rec, in.flag_cnt, in.set_sum, s->frc_phs, mode);
  frc_scene_change_flag_set(ctx, in.glb_change_flag, in.sc_inp_id);
  inp2dae_info_calc(ctx, inp_id, in.new_frame_flag, in.glb_mot, in.glb_mot_latch, in.region_mot, in.region_mot_latch);
  frc_scene_detect_dae(ctx);
  frc_me_ctrl(rec);
  frc_vp_ctrl(rec);
  frc_iplogo_ctrl();
  frc_melogo_ctrl();

  // The record sent now belongs to the frame the hardware finished before this one.
  if (resync) {
    const uint8_t prev_id = h->prev_me_buf_id & (FRC_BUF_ID_NUM - 1);
    h->prev_me_buf_id = me_id;
    if (s->mix_in_progress == 0) s->me2mc_wr_idx[prev_id] = trans->me2mc.me_buf_id.wr_idx;
  }

  const struct frc_fb_state* fb = &ctx->fb_state;
  if (s->mix_in_progress == 0) {
    struct me2mc_data mc = {};
    mc.me_buf_id = static_cast<int32_t>(bits(KILN_READ_FRC_REG(0x80A3), 0, 4));
    mc.buf_id_reg = static_cast<int32_t>(KILN_READ_FRC_REG(0x8113));
    mc.phase_reg = static_cast<int32_t>(KILN_READ_FRC_REG(0x8114));
    mc.force_fb_level = fb->force_fb_level;
    mc.force_fb_flag = fb->force_fb_flag;
    mc.me_frm_num = s->me_frm_cnt;
    mc.glb_fb_level = fb->glb_fb_level;
    grid_pack(&ctx->region_fb_state, mc.region_fb);
    mc.sc_state = film->sc_state;
    me2mc_tx(&mc);

    struct me2mc_vsync_data vs = {};
    vs.me_frm_num = s->me_frm_cnt;
    vs.force_fb_flag = fb->force_fb_flag;
    vs.force_fb_level = fb->force_fb_level;
    vs.glb_fb_level = fb->glb_fb_level;
    memcpy(vs.region_fb, mc.region_fb, sizeof vs.region_fb);
    me2mc_vsync_tx(&vs);
  }

  if (FRC_TRACE_ON(261)) {
    // The first eight cells of the fallback grid the record carries.
    int32_t lv[FRC_QUEUE_2D_WIDTH] = {};
    grid_pack(&ctx->region_fb_state, lv);
    printk(KERN_INFO "frc: dae_data:num=%3d,level=[%x,%x,%x,%x,%x,%x,%x,%x]", s->me_frm_cnt, lv[0], lv[1], lv[2],
           lv[3], lv[4], lv[5], lv[6], lv[7]);
  }
  if (FRC_TRACE_ON(260) || FRC_TRACE_ON(262)) {
    printk(KERN_INFO "frc: dae_data: num=%3d,dae_id=%d,mc_phase=%3d,cur_id=%d,force_en=%d,level=%2d,dae_mix=%d",
           s->me_frm_cnt, me_id, ophase, cur_out_id, fb->force_fb_flag, fb->force_fb_level, s->mix_in_progress);
  }
  if (FRC_TRACE_ON(241)) {
    printk(KERN_INFO
           "frc: dae: in_frm_idx=%d,pcn=[%d,%d,%d],step=%d,ophase_me=%3d,ophase=%3d,dae_level=%d,inp_level=%d,"
           "dae_num=%d,mode=%d",
           in.frm_idx, bits(r8113, 16, 4), cur_out_id, bits(r8113, 8, 4), step, ophase_me, ophase,
           static_cast<int32_t>(KILN_READ_FRC_REG(0x8091)), static_cast<int32_t>(KILN_READ_FRC_REG(0x808B)),
           s->me_frm_cnt, mode);
  }
  if (FRC_TRACE_ON(250)) {
    printk(KERN_INFO
           "frc: Prt_FRC_DAE:cnt=%5d,mode=%d,in_frm_idx=%d,frc_phs=%d,opre_fid=%d,ocur_fid=%d,onex_fid=%d,step=%d,"
           "ophase_me=%3d,ophase=%3d,ibuf_num=%d,obuf_num=%d,dae_mix=%d,dpe_lv=%d",
           s->me_frm_cnt, mode, in.frm_idx, s->frc_phs, bits(r8113, 16, 4), cur_out_id, bits(r8113, 8, 4), step,
           ophase_me, ophase, in_buf_num(), out_buf_num(), s->mix_in_progress, fb->glb_fb_level);
  }

  s->me_frm_cnt = wrap_step(s->me_frm_cnt);
  // At saturation the counter restarts where the phase sequence continues without a jump.
  s->me_sat_cnt = s->me_sat_cnt < sat_max ? s->me_sat_cnt + 1 : s->frc_phs + 3;
}

void frc_sw_mc(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
  struct frc_alg_data* ctx = frc_get_alg_data();
  struct frc_film_state* film = &ctx->film_state;
  struct frc_stage_frame* s = &film->stage_sync.frm;
  struct frc_stage_hold* h = &film->stage_sync.hold;
  FRC_TRACE(877, "frc: %s ---------------mc\n", "frc_sw_mc");
  FRC_TRACE(5, "frc: %s  start\n", "frc_sw_mc");

  const uint32_t r80d0 = KILN_READ_FRC_REG(0x80D0);
  const uint8_t cur_id = static_cast<uint8_t>(bits(r80d0, 8, 4));
  const int resync = (r80d0 & 0x80000000u) != 0 ? 1 : 0;
  s->mc_mix_cnt = rec->mix_cnt;

  // Frames the host combined leave their records behind: drain one per combined frame.
  struct me2mc_data d = {};
  if (s->mc_mix_cnt != 0 && resync == 0) {
    for (uint32_t i = 0; i < s->mc_mix_cnt; ++i) {
      me2mc_rx(0, 0, &d);
      delay_push(h->force_fb_list, d.force_fb_flag, d.force_fb_level);
    }
  }
  me2mc_rx(resync, s->me2mc_wr_idx[cur_id], &d);
  delay_push(h->force_fb_list, d.force_fb_flag, d.force_fb_level);
  const uint8_t* lv = &h->force_fb_list[FRC_FB_DELAY_LEN];
  FRC_TRACE(261, "frc: dpe_data:num=%3d,level=[%x,%x,%x,%x,%x,%x,%x,%x]", d.me_frm_num, lv[0], lv[1], lv[2], lv[3],
            lv[4], lv[5], lv[6], lv[7]);

  grid_unpack(&ctx->region_fb_state, d.region_fb);
  ctx->fb_state.glb_fb_level = static_cast<uint8_t>(d.glb_fb_level);

  if (resync != 0) {
    struct inp2mc_data in = {};
    inp2mc_rx(1, s->inp2mc_wr_idx[cur_id], &in);
    for (uint32_t i = 0; i < FRC_RGN_CNT; ++i) {
      rec->motion_report[i].index = i;
      rec->motion_report[i].value = static_cast<uint32_t>(in.region_mot_latch[i]);
    }
    rec->motion_report[FRC_RGN_CNT].index = FRC_RGN_CNT;
    rec->motion_report[FRC_RGN_CNT].value = static_cast<uint32_t>(in.glb_mot_latch);
    FRC_TRACE(246, "frc: mc_data: cur_id=%d,inp_id=%d,glb_mot=%8d,region_mot[0]=%8d", cur_id, in.inp_id,
             in.glb_mot_latch, in.region_mot_latch[0]);
  }

  frc_bbd_ctrl();
  frc_bbd_mc_window_ctrl();
  frc_scene_detect_bbd_spatial(ctx);
  const uint32_t k = delay_index(ctx->g_stMeCtrl_Para.force_fb_delay_num);
  if (h->force_fb_list[k] == 1) me_glb_rgn_fb_level(h->force_fb_list[FRC_FB_DELAY_LEN + k]);
  // Phase of the frame being interpolated, as the ME stage saw it.
  const uint32_t mc_phase = bits(static_cast<uint32_t>(d.phase_reg), 0, 12);
  FRC_TRACE(260,
            "frc: dpe_data: num=%3d,dae_id=%d,mc_phase=%3d,froce_fb=%d,level=%2d,cur_id=%d,true_phase=%3d,force_id=%d,"
            "dpe_mix_cnt=%d",
            d.me_frm_num, d.me_buf_id, mc_phase, h->force_fb_list[k], h->force_fb_list[FRC_FB_DELAY_LEN + k], cur_id,
            s->frc_phs, s->me2mc_wr_idx[cur_id], s->mc_mix_cnt);
  frc_scene_detect_dpe(ctx);
  frc_mc_ctrl(ctx);
  velmoc_global_ctrl();

  const uint32_t pre_fid = bits(static_cast<uint32_t>(d.buf_id_reg), 16, 4);
  const uint32_t cur_fid = bits(static_cast<uint32_t>(d.buf_id_reg), 12, 4);
  FRC_TRACE(250, "frc: Prt_FRC_DPE:cnt=%5d,pre_fid=%d,cur_fid=%d,mc_phase=%d", s->mc_frm_cnt, pre_fid, cur_fid,
            mc_phase);
  FRC_TRACE(240, "frc: DPE:swth=%5d,pre_fid=%d,cur_fid=%d,mc_phase=%d,dst_obuf_cnt=%d",
            bits(KILN_READ_FRC_REG(0x8007), 12, 8), pre_fid, cur_fid, mc_phase, out_buf_num());

  s->mc_frm_cnt = wrap_step(s->mc_frm_cnt);
  s->mc_sat_cnt = sat_step(s->mc_sat_cnt);
  FRC_TRACE(5, "frc: %s  end\n", "frc_sw_mc");
}

void frc_sw_mc_vsync(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
  struct frc_alg_data* ctx = frc_get_alg_data();
  struct frc_stage_frame* s = &ctx->film_state.stage_sync.frm;
  struct frc_stage_hold* h = &ctx->film_state.stage_sync.hold;
  FRC_TRACE(877, "frc: %s ----------------vsync\n", "frc_sw_mc_vsync");

  const uint32_t r80d0 = KILN_READ_FRC_REG(0x80D0);
  const uint8_t cur_id = static_cast<uint8_t>(bits(r80d0, 8, 4));
  const int resync = (r80d0 & 0x80000000u) != 0 ? 1 : 0;

  struct me2mc_vsync_data d = {};
  if (resync == 0 && s->mc_mix_cnt != 0) {
    for (uint32_t i = 0; i < s->mc_mix_cnt; ++i) {
      me2mc_vsync_rx(0, 0, &d);
      delay_push(h->vsync_force_fb_list, d.force_fb_flag, d.force_fb_level);
    }
  }
  me2mc_vsync_rx(resync, s->me2mc_wr_idx[cur_id], &d);
  delay_push(h->vsync_force_fb_list, d.force_fb_flag, d.force_fb_level);

  grid_unpack(&ctx->region_fb_state, d.region_fb);
  ctx->fb_state.glb_fb_level = static_cast<uint8_t>(d.glb_fb_level);

  // The vsync path applies forced fallback with a fixed delay of one record.
  if (h->vsync_force_fb_list[1] == 1) me_glb_rgn_fb_level(h->vsync_force_fb_list[FRC_FB_DELAY_LEN + 1]);
  FRC_TRACE(262,
            "frc: dpe_data: num=%3d,froce_fb=%d,level=%2d,cur_id=%d,true_phase=%3d,force_id=%d,dpe_mix_cnt=%d,fw_cnt=%d",
            d.me_frm_num, h->vsync_force_fb_list[1], h->vsync_force_fb_list[FRC_FB_DELAY_LEN + 1], cur_id, s->frc_phs,
            s->me2mc_wr_idx[cur_id], s->mc_mix_cnt, s->mc_frm_cnt);
  if (ctx->glb_state.glb_force_fb_en == 1) me_glb_rgn_fb_level(ctx->glb_state.glb_force_fb_level);
  if (ctx->g_stfrcglb_para.mc_w_reg_vsync == 1) mc_fallback_write_regs(ctx);
}

}  // extern "C"
