// Output phase step: how far the output phase advances per output frame, from the frame-rate
// ratio and the film cadence. The step is nudged so that the output phase stays on the input
// frames the ME stage works on, and frames are combined (a host mix request) when the ME
// stage runs ahead. The same entry sets the dejudder/deblur strength.
#include "film_output.h"

#include "film_detect.h"
#include "frc_trace.h"

namespace {

constexpr uint32_t ONE_FRAME = 0x80000;  // one input frame in 1/2^19
constexpr uint32_t STEP_MAX = 0xFFFFF;   // 20-bit step field
constexpr uint32_t RATIO_ROWS = 18;
// 0x8178 bit 31: the hardware takes the forward sign from the firmware.
constexpr uint32_t FRC_REG_FWD_SIGN_RO = 1u << 31;

// Share of new pictures per input frame of cadence rows 1 to 18.
constexpr uint8_t film_num[RATIO_ROWS] = {1, 2, 4, 4, 5, 1, 5, 5, 4, 5, 1, 3, 1, 2, 1, 2, 3, 12};
// Indexed by mode - 1 together with film_num: mode 2 is 2/5, two new pictures in five input
// frames.
constexpr uint8_t film_den[RATIO_ROWS] = {2, 5, 10, 10, 12, 4, 6, 12, 5, 12, 3, 10, 5, 10, 6, 15, 5, 25};

// Output position at the last call with frc_phs 0. This and the variables below persist between
// calls as a single set, whichever ctx is passed.
uint8_t rem_id;
uint8_t rem_phase;
uint8_t not_adjust;
// Start-up calls left; while nonzero the plain cadence step is used and no phase correction is
// made.
uint8_t start_cnt;
uint8_t stable_cnt;
// Correction plan: add_th calls with step_add, then one call with step_rem if rem_frames is set.
int32_t add_th;
int32_t rem_frames;
int32_t step_add;
int32_t step_rem;
uint8_t mix_delay;

uint32_t bits(uint32_t v, uint32_t lsb, uint32_t width) { return (v >> lsb) & ((1u << width) - 1u); }

// Read, replace the field, write back through the CPU path.
void merge(uint32_t reg, uint32_t value, uint32_t lsb, uint32_t width) {
  // The width must stay below 32 for the shift to be defined. Masking the value too keeps an
  // oversized one out of the neighbouring fields.
  const uint32_t mask = ((1u << width) - 1u) << lsb;
  KILN_WRITE_FRC_REG_BY_CPU(reg, (KILN_READ_FRC_REG(reg) & ~mask) | ((value << lsb) & mask));
}

// num / den input frames per output frame, scaled by n:m, in 1/2^19.
uint32_t ratio_step(uint64_t num, uint64_t den, uint32_t n, uint32_t m) {
  const uint64_t d = den * m;
  if (d == 0) return 0;
  // Shifting up 23 and down 4 leaves 19 fraction bits, rounded down. Mode 2 at n:m = 1:2 gives
  // 2/10 of a frame, 104857.
  const uint64_t v = ((num * n) << 23) / d >> 4;
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

uint32_t cadence_step(uint32_t mode, uint32_t n, uint32_t m) {
  // Modes outside 1 to 18, video included, count every input frame as new.
  if (mode >= 1 && mode <= RATIO_ROWS) return ratio_step(film_num[mode - 1], film_den[mode - 1], n, m);
  return ratio_step(1, 1, n, m);
}

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" {

uint32_t set_step_switch(uint32_t mode, uint32_t n, uint32_t m) { return cadence_step(mode, n, m); }

// Takes the cadence or measured step, adds a correction that pulls the output phase towards the ME
// frame, and writes the result to 0x8007. The frame counters, the correction plan and the mix
// state carry over to the next call.
void frc_film_output(struct frc_alg_data* ctx, struct frc_host_data* rec, int32_t flag_cnt, int32_t set_sum,
                     uint8_t frc_phs, uint8_t mode_arg) {
  if (ctx == nullptr || rec == nullptr) return;
  struct frc_film_ctrl_para* p = &ctx->g_stfilm_ctrl_para;
  struct frc_film_state* fs = &ctx->film_state;
  struct frc_stage_frame* s = &fs->stage_sync.frm;
  const struct frc_glb_ctrl_para* gp = &ctx->g_stfrcglb_para;
  const struct frc_glb_state* gs = &ctx->glb_state;

  KILN_READ_FRC_REG(0x8178);
  const uint32_t r817b = KILN_READ_FRC_REG(0x817B);
  const uint32_t hw_mode = bits(KILN_READ_FRC_REG(0x8116), 8, 8);
  const uint32_t ophase = bits(r817b, 0, 12);
  const uint32_t frac = KILN_READ_FRC_REG(0x8176);
  const uint8_t me_id = static_cast<uint8_t>(bits(KILN_READ_FRC_REG(0x80A3), 0, 4));
  const uint32_t r80ab = KILN_READ_FRC_REG(0x80AB);
  const uint32_t c = (r80ab & (1u << 20)) != 0 ? 16u : bits(r80ab, 16, 5);
  const uint32_t out_cnt = bits(KILN_READ_FRC_REG(0x8091), 0, 4);
  const uint32_t dae_lv = bits(KILN_READ_FRC_REG(0x83E7), 16, 5);
  merge(0x803D, 1, 2, 1);
  // Returning here leaves the step register at its last value.
  if (p->film_ctrl_en == 0) return;

  const uint8_t game = static_cast<uint8_t>(rec->game_mode >> 6);
  // Acts only when game mode switches on or off, so badedit_all_en is not overwritten on every
  // call.
  if (game != 0 && p->game_mode_state == 0) {
    p->badedit_all_en = 0;
    p->game_mode_state = game;
  } else if (game == 0 && p->game_mode_state != 0) {
    p->badedit_all_en = 1;
    p->game_mode_state = 0;
  }
  const bool game_on = p->game_mode_state != 0;
  uint32_t mode = game_on ? mode_arg : hw_mode;
  if (mode >= FRC_FILM_ROWS) mode = 0;

  // The same input frame and phase again means the output is still on it.
  const uint8_t id = s->dae_inp_id & (FRC_BUF_ID_NUM - 1);
  const uint8_t phase = s->inp_id_phase[id];
  // Runs before mix_in_progress is cleared below, so it sees the previous call's state: during a
  // combine a clear flag stays clear even if the position repeats.
  if (!(s->mix_in_progress == 1 && not_adjust == 0)) not_adjust = (id == rem_id && phase == rem_phase) ? 1 : 0;
  if (frc_phs == 0) {
    rem_id = id;
    rem_phase = phase;
  }

  bool mixed = false;
  if (rec->mix_cnt != 0) {
    s->mc_frm_cnt += rec->mix_cnt;
    rec->mix_cnt = 0;
    s->mix_in_progress = 0;
    fs->mix_pending = 0;
    mixed = true;
  } else {
    s->mix_in_progress = 0;
    // A request made on the previous call counts as a mix for this one, which blocks a second
    // request straight away.
    if (fs->mix_pending != 0) {
      fs->mix_pending = 0;
      mixed = true;
    }
  }

  // Frames by which ME leads the output: 10 against 6 gives 3, and equal counts give -1.
  int64_t dist = static_cast<int64_t>(s->me_frm_cnt) - s->mc_frm_cnt - 1;
  const int32_t me_cnt = s->me_frm_cnt;
  if (s->mc_frm_cnt > (me_cnt > 0x0fffffff ? me_cnt : 0x0fffffff)) dist -= 1;
  const int8_t calc_cnt = static_cast<int8_t>(static_cast<uint64_t>(dist) & 0xFFu);
  // Re-armed while ME has counted nothing; the decrement at the end leaves two more start-up calls
  // after the first nonzero count.
  if (s->me_frm_cnt == 0) start_cnt = 3;
  merge(0x812C, 3, 0, 2);

  // Video at high output rates is sharpened (deblur) rather than smoothed (dejudder).
  uint32_t L = gp->ctm_dejudder_level < 10 ? gp->ctm_dejudder_level : 10u;
  const uint32_t in_rate = gp->frc_input_frame_rate;
  const uint32_t out_rate = gp->frc_output_frame_rate;
  // In mode 1 every second frame is new, so 100 Hz input still brings 50 pictures a second and is
  // treated like fast video.
  if ((out_rate >= 90 && in_rate >= 50 && mode == 0) || (mode == 1 && in_rate >= 100)) {
    L = gp->ctm_deblur_level < 10 ? gp->ctm_deblur_level : 10u;
    fs->deblur_video_flag = 1;
  } else {
    fs->deblur_video_flag = 0;
  }
  FRC_TRACE(830, "frc: ctrl_dejudder=%2d,deblur=%2d,output_rate=%3d,input_rate=%3d,film=%2d, deblur_video_ctrl=%2d\n",
            gp->ctm_dejudder_level, gp->ctm_deblur_level, out_rate, in_rate, mode, fs->deblur_video_flag);
  const uint32_t strength = L * 255u / 10u;
  // Level 5 becomes 127, written to both upper bytes. The low half is kept because the output
  // phase is read from it.
  KILN_WRITE_FRC_REG_BY_CPU(0x817B, (KILN_READ_FRC_REG(0x817B) & 0x0000FFFFu) | (strength << 24) | (strength << 16));
  KILN_WRITE_FRC_REG_BY_CPU(0x8178, KILN_READ_FRC_REG(0x8178) | FRC_REG_FWD_SIGN_RO);

  const uint32_t n = s->frc_n;
  const uint32_t m = s->frc_m;
  const uint32_t M = cadence_step(mode, n, m);
  fs->step_base = M;
  uint32_t step = M;
  // Bad-edit handling replaces the table share with a measured one: 2 new pictures in 5 frames
  // gives the same step as mode 2. Negative counts become 0 first, since the cast would make them
  // huge, and a zero set_sum gives step 0.
  if (p->badedit_all_en == 1 && !game_on && gs->off_flag == 0) {
    const uint64_t fc = flag_cnt > 0 ? static_cast<uint64_t>(flag_cnt) : 0;
    const uint64_t ss = set_sum > 0 ? static_cast<uint64_t>(set_sum) : 0;
    step = ratio_step(fc, ss, n, m);
    fs->step_base = step;
    if (p->froce_badedit_dae_bypass == 1) {
      step = M;
      fs->step_base = M;
    }
  }

  if (start_cnt != 0) {
    step = M;
    if (stable_cnt < 9) stable_cnt++;
  } else if ((step >> 12) == (M >> 12)) {
    if (stable_cnt < 9) stable_cnt++;
  } else {
    stable_cnt = 0;
  }

  if (p->bade_step_adjust == 1 && start_cnt == 0 && !game_on) {
    // Distance in input frames between the frame the output shows and the one ME works on.
    int32_t P = 0;
    if (c != 0) {
      const int32_t a = s->inp_place[id];
      const int32_t b = s->inp_place[me_id];
      // Distance around a ring of c places, always 0 to c - 1: places 1 and 15 with c = 16 give 2,
      // not -14.
      P = static_cast<int32_t>(((a - b + static_cast<int32_t>(c)) % static_cast<int32_t>(c) + c) % c);
    }
    bool replan;
    if (frc_phs == 0 && phase == 0 && not_adjust == 0)
      replan = true;
    else
      replan = c != 0 && P > 1;
    uint32_t Q = 0;
    const uint32_t th = p->bade_step_adjust_th;
    if (m != 0) {
      if (P != 0) {
        // Q caps the correction per call in 1/128 frame. A larger distance raises it, but never
        // past 126 / m, which is 63 at m = 2.
        const uint32_t a = 126u / m;
        const uint32_t b = th * static_cast<uint32_t>(P) * 8u;
        Q = a < b ? a : b;
      } else {
        Q = (mode == 0 && n == 1) ? th * 8u / m : n * th / m;
      }
    }
    if (Q > 255) Q = 255;
    // Right after a cadence change, with the output at most one frame away, any planned correction
    // is dropped.
    const bool reset_cond = stable_cnt <= 1 && P <= 1 && dae_lv == 0;
    const bool cinema = gs->flag_24p == 1 && mode == 2;
    if (replan) {
      // Signed distance still to cover, in 1/2^19 frame: P = 1 at phase 32 leaves three quarters
      // of a frame, 393216. Negative means the output is already past the target.
      const int64_t U = static_cast<int64_t>(P) * ONE_FRAME - (static_cast<int64_t>(ophase) * 4096 + frac / 4096);
      if (cinema) {
        // Here the whole distance goes into one call instead of being spread; the plan is emptied
        // so the next call adds nothing unless it plans again.
        step_add = reset_cond ? 0 : clamp32(U + static_cast<int64_t>(gs->cinema_sft) * 4096);
        add_th = 0;
        rem_frames = 0;
      } else if (Q == 0) {
        add_th = 0;
        rem_frames = 1;
        step_rem = clamp32(U);
      } else {
        const int64_t q = static_cast<int64_t>(Q) * 4096;
        const int64_t absU = U < 0 ? -U : U;
        // Splits U into full steps of size q and a remainder. With U = 393216 and Q = 63, q is
        // 258048: one step of 258048, then 135168.
        add_th = clamp32(absU / q);
        int64_t amount = 0;
        if (add_th != 0) {
          amount = U / add_th;
          if (U >= 0)
            amount = amount < q ? amount : q;
          else
            amount = amount > -q ? amount : -q;
        }
        step_add = clamp32(amount);
        step_rem = clamp32(U - static_cast<int64_t>(add_th) * amount);
        rem_frames = 1;
      }
    }
    // Uses up the plan, starting with the call that made it. The cinema case is left out because
    // this block would zero the step_add just set.
    if (!(replan && cinema)) {
      if (reset_cond) {
        add_th = 0;
        rem_frames = 0;
        step_add = 0;
        step_rem = 0;
      } else if (add_th > 0) {
        add_th--;
      } else if (rem_frames > 0) {
        rem_frames--;
        step_add = step_rem;
      } else {
        step_add = 0;
      }
    }
    merge(0xAE02, 3, 25, 2);
    merge(0x812E, 1, 3, 1);

    // Second half of a split step: this call moves one whole frame and takes it off the ME count.
    // If ME has no lead, mix_delay stays set and waits.
    if (mix_delay != 0 && calc_cnt > 0) {
      merge(0x812E, 7, 0, 3);
      mix_delay--;
      s->me_frm_cnt--;
      s->mix_in_progress = 1;
      step = ONE_FRAME;
    } else {
      merge(0x812E, 0, 0, 3);
      const int64_t V = static_cast<int64_t>(step) + step_add;
      if (V > ONE_FRAME) {
        // More than one input frame per output frame: combine frames instead.
        if (calc_cnt > 0) {
          // A step of 1.5 frames is split into half a frame now and a whole one on the later call.
          // Without an ME lead the step is held to one frame instead.
          step = static_cast<uint32_t>(V - ONE_FRAME);
          mix_delay = 1;
        } else {
          step = ONE_FRAME;
        }
      } else {
        // A backward correction larger than the step holds the output still, since the field has
        // no sign.
        step = V > 0 ? static_cast<uint32_t>(V) : 0u;
        if (!mixed && (fs->step_base >> 12) == 128) {
          // Frames available for combining: the smaller of the ME lead and the output count, or
          // the output count alone when the lead is negative. Four are needed before the host is
          // asked.
          const uint32_t mn = calc_cnt < 0 ? out_cnt : (static_cast<uint32_t>(calc_cnt) < out_cnt ? calc_cnt : out_cnt);
          if ((dae_lv == 0 && step == ONE_FRAME) || dae_lv != 0) {
            if (mn >= 4) {
              rec->mix_req = 1;
              fs->mix_pending = 1;
            }
            if (dae_lv != 0 && mn <= 3 && (step >> 12) == 128) step = ONE_FRAME;
          }
        }
      }
    }
  }

  // Saturates just under two frames; a larger value would lose its top bits in the 20-bit field.
  if (step > STEP_MAX) step = STEP_MAX;
  KILN_WRITE_FRC_BITS(0x8007, step, 0, 20);
  if (start_cnt != 0) start_cnt--;
  if (FRC_TRACE_ON(240)) {
    const uint32_t r8113 = KILN_READ_FRC_REG(0x8113);
    printk(KERN_INFO
           "frc: inp_id_phs=[%d,%2d],nr_wr=%d,nr_st=%d,inp_id=%d,dae_id=%d,film_phs=%2d,frc_phs=%2d,pcn=[%d,%d,%d],"
           "phs=%3d,phs_raw=%3d,step=%3d,n:m=%d:%d,mode=%2d,dae_lv=%d,calc_cnt=%d,obuf_cnt=%d,force_phs=%d,"
           "dae_mix=%d,dpe_mix=%d",
           rem_id, rem_phase, bits(KILN_READ_FRC_REG(0x8089), 16, 4), bits(KILN_READ_FRC_REG(0x8089), 0, 4), id,
           me_id, phase, frc_phs, bits(r8113, 16, 4), bits(r8113, 12, 4), bits(r8113, 8, 4), ophase, frac,
           step >> 12, n, m, mode, dae_lv, calc_cnt, out_cnt, not_adjust, s->mix_in_progress, rec->mix_cnt);
  }
  FRC_TRACE(242, "frc: dae_game_mode=%d, game_pre=%d, badedit_en=%d", game, p->game_mode_state, p->badedit_all_en);
}

}  // extern "C"
