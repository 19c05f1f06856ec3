// Deinterlace motion decisions: whether the motion-compensated deinterlacer (MCDI) can be
// trusted on this content, how much global motion the picture has, which motion-detector
// preset suits its detail, luma flicker that the motion detector would take for motion, and
// the still-picture cases at the output site that need the flicker path.
#include <kernel/minmax.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "weavix.h"

extern "C" {
// Static storage starts at zero, so the first frame is compared with a luma of 0 and any picture
// that is not black looks like a rise. Since both instances step these counters, a run of frames
// may mix their pictures.
struct di_mot_counters di_mot_cnt;
}

namespace {

// Must equal the length of mot_img in di_frame_state, because load_preset copies as many bytes as
// the slot's array has.
constexpr int mot_fields = 30;

// Motion detector presets: fields 0 to 29, then the motion mode.
struct mot_preset {
  // Same index order as mot_img_fields in di_core.cpp, which maps each entry to its register bits.
  uint16_t img[mot_fields];
  // Ends up in bits 24 to 27 of 0xaa01.
  uint8_t mode;
};
// Addressed from 1 to 5, so preset 1 is the first row. Presets 3 to 5 share mode 4 and differ in
// the fields alone.
const mot_preset presets[5] = {
    {{10, 26, 1, 1, 2, 32, 3, 2, 2, 4, 10, 4, 1, 10, 10, 1, 8, 8, 8, 8, 2, 3, 2, 0, 0, 2, 96, 2, 10, 8}, 1},
    {{12, 30, 1, 1, 3, 32, 4, 3, 2, 4, 10, 4, 1, 10, 10, 1, 4, 4, 6, 6, 2, 3, 2, 0, 0, 2, 64, 2, 10, 4}, 2},
    {{12, 30, 10, 1, 4, 64, 7, 4, 2, 13, 13, 4, 1, 26, 38, 3, 2, 2, 6, 6, 3, 6, 3, 0, 0, 4, 64, 2, 10, 4}, 4},
    {{16, 48, 10, 1, 4, 64, 7, 4, 2, 4, 10, 4, 1, 10, 10, 1, 2, 2, 2, 2, 6, 9, 7, 0, 0, 8, 64, 2, 10, 4}, 4},
    {{26, 58, 10, 1, 4, 64, 7, 4, 2, 13, 13, 10, 2, 26, 38, 3, 1, 1, 1, 1, 6, 9, 7, 1, 0, 8, 64, 2, 10, 4}, 4},
};

// Detail and motion-level thresholds of the motion detector per input class.
struct mot_th_table {
  // Packed four to a register by di_core_register_write_dpe, as are the levels below.
  uint8_t dtl[8];
  uint8_t lvl[16];
};
// The only class whose second group of eight levels differs from the first, from the fifth entry
// on. The HD and DTV tables repeat the same eight.
const mot_th_table th_sd = {{24, 36, 24, 36, 20, 32, 16, 24},
                            {4, 12, 20, 28, 36, 56, 70, 96, 4, 12, 20, 28, 32, 48, 56, 63}};
const mot_th_table th_hd = {{4, 16, 4, 18, 6, 20, 8, 24},
                            {12, 16, 20, 28, 36, 48, 56, 64, 12, 16, 20, 28, 36, 48, 56, 64}};
const mot_th_table th_dtv = {{48, 64, 40, 60, 36, 48, 32, 48},
                             {16, 24, 28, 36, 48, 56, 64, 76, 16, 24, 28, 36, 48, 56, 64, 76}};

// MCDI SAD tables for video and for film.
const uint8_t sad_video[64] = {32, 36, 48, 48, 56, 60, 63, 63, 16, 32, 36, 48, 56, 56, 56, 63,
                               0,  8,  16, 32, 36, 48, 56, 56, 0,  0,  8,  16, 32, 48, 56, 56,
                               0,  0,  0,  12, 32, 48, 48, 56, 0,  0,  0,  0,  8,  16, 32, 48,
                               0,  0,  0,  0,  0,  8,  16, 32, 0,  0,  0,  0,  0,  0,  8,  24};
// No entry is higher than its counterpart in the video table, and the last two rows are identical.
const uint8_t sad_film[64] = {0, 16, 32, 48, 56, 60, 63, 63, 0, 0, 16, 32, 48, 56, 56, 63,
                              0, 0,  0,  16, 36, 48, 56, 56, 0, 0, 0,  0,  16, 32, 48, 56,
                              0, 0,  0,  0,  8,  32, 48, 56, 0, 0, 0,  0,  0,  16, 32, 48,
                              0, 0,  0,  0,  0,  8,  16, 32, 0, 0, 0,  0,  0,  0,  8,  24};

// Global motion register settings.
struct glb_setting {
  // Lands in bits 0 to 15 of 0xaa05, which are mot_img fields 16 to 19.
  uint32_t ctrl;
  // The whole of 0xaa06, home of mot_img fields 20 to 25.
  uint32_t reg;
};
const glb_setting glb_moving = {0x6464, 0x22030200};
// Split into fields, this equals entries 16 to 25 of the refreshed mot_img: 0x6622 holds 6, 6, 2,
// 2 for fields 18, 19, 16, 17. A change to one calls for a look at the other.
const glb_setting glb_normal = {0x6622, 0x33060402};
// Carries the same field values as preset 5: ones in fields 16 to 19, then 6, 9, 7 in fields 20 to
// 22.
const glb_setting glb_still = {0x1111, 0x67090802};

inline void count_up(uint8_t& c) {
  // Stopping at 255 matters: a wrap to 0 would drop a long-lasting condition below its threshold.
  if (c < 255) ++c;
}

// Covers pictures with a zero size and frames without vectors; the statistic then reads 0.
inline int64_t div_or_zero(int64_t n, int64_t d) { return d == 0 ? 0 : n / d; }

// Both limits belong to the range.
inline bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

inline int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// A field sum per pixel of the ME picture, in 1/256 units.
inline int64_t per_pixel(int64_t x, int64_t w, int64_t h) { return div_or_zero(div_or_zero(x * 16, w) * 16, h); }

// The difference of the positive and negative gradient sums.
inline int64_t grad_of(uint32_t p_sum, uint32_t n_sum) {
  // Widened before subtracting, since the result is negative whenever the negative sum is larger
  // and would wrap in 32 unsigned bits.
  return static_cast<int64_t>(p_sum) - static_cast<int64_t>(n_sum);
}

// n must be 1 to 5 and is not checked here. Replaces all thirty fields and the mode, so field
// changes made earlier in the frame are lost.
void load_preset(di_frame_state* slot, int n) {
  const mot_preset& p = presets[n - 1];
  memcpy(slot->mot_img, p.img, sizeof slot->mot_img);
  slot->mot_mode = p.mode;
}

void load_th(di_frame_state* slot, const mot_th_table& t) {
  memcpy(slot->mot_dtl_th, t.dtl, sizeof slot->mot_dtl_th);
  memcpy(slot->mot_lvl_th, t.lvl, sizeof slot->mot_lvl_th);
}

bool nr_is(const di_param* di, int32_t w, int32_t h) { return di->nr_width == w && di->nr_height == h; }

// SD interlaced input of a broadcast or analogue source.
bool is_dtv_sd(const di_param* di, uint32_t format_flags, uint32_t v_sig_fmt) {
  // Either bit of the mask is enough. The height is that of the ME picture, so 288 covers a
  // 720x288 field.
  return di->me_width <= 720 && di->me_height <= 288 && (format_flags & 0x8080u) != 0 &&
         (v_sig_fmt == 3 || v_sig_fmt == 4);
}

// Sets the row window to 0..540 along with a zero first gain; the other four gains stay as they
// are.
void mcdi_off(di_frame_state* slot) {
  slot->mcdi_ywin_start = 0;
  slot->mcdi_ywin_end = 540;
  slot->mcdi_gain[0] = 0;
}

// Restores just the gain. The row window is not touched and keeps what the refresh or mcdi_off put
// there.
void mcdi_on(di_frame_state* slot) { slot->mcdi_gain[0] = 8; }

// Off for film, else when the unreliable condition has held long enough on a picture with
// motion vectors spread over the histogram.
void mcdi_decide(di_frame_state* slot, bool sim_film, bool unreliable) {
  // Film switches off immediately, without waiting for any count.
  if (sim_film || unreliable)
    mcdi_off(slot);
  else
    mcdi_on(slot);
}

// The rotation patterns of a 10-frame luma history that mark a flickering source.
int flicker_pattern(uint32_t hist) {
  // These five are compared as they stand, with the newest frame in bit 0, and are not tried in
  // rotated form.
  static const uint32_t direct[5] = {0x2a9, 0x2d5, 0x152, 0x1aa, 0x354};
  for (uint32_t p : direct)
    if (hist == p) return 1;
  // Ten left rotations within 10 bits, the last bringing back the start value, so every alignment
  // gets its turn. The first hit decides between 1 and 2. A strictly alternating 0x2aa becomes
  // 0x155, then 0x2aa again, whose low four bits are 0xa, and returns 2; a constant history
  // returns 0.
  uint32_t r = hist & 0x3ffu;
  for (int i = 0; i < 10; ++i) {
    r = ((r << 1) | (r >> 9)) & 0x3ffu;
    if (r == 0x25a) return 1;
    if ((r & 0xfu) == 0xau) return 2;
  }
  return 0;
}

}  // namespace

extern "C" {

// The size fields of di must already belong to this frame. The thresholds compared with these
// results assume their fixed scales, 64 per pixel for detail and 256 for the rest.
void di_mot_stat_calc(const struct di_frame_state* slot, const struct di_param* di, struct di_mot_stat* st) {
  const int64_t nw = di->nr_width, nh = di->nr_height;
  const int64_t mw = di->me_width, mh = di->me_height;
  // Dividing by the width before scaling keeps the numbers small but drops a remainder each time.
  // At 720x288 a sum of 20736000 gives 28800, then 1843200, then 6400, which is 100 per pixel.
  st->detail_h = div_or_zero(div_or_zero(slot->detail_h, nw) * 64, nh);
  st->detail_v = div_or_zero(div_or_zero(slot->detail_v, nw) * 64, nh);
  st->dtl_min = min(st->detail_h, st->detail_v);
  st->dtl_max = max(st->detail_h, st->detail_v);
  // 1500 against 1000 gives 15. A minimum of 0 gives 0, not a very large ratio.
  st->dtl_ratio = div_or_zero(10 * st->dtl_max, st->dtl_min);
  // Built from the output-site difference, while diff02 on the next line uses the analysis-site
  // one; the two need not agree for the same slot.
  st->glb_mot = div_or_zero(div_or_zero(slot->dif02[DI_STAT_WINDOWS - 1], mw) * 256, mh);
  st->diff02 = per_pixel(slot->dif02_dae[DI_STAT_WINDOWS - 1], mw, mh);
  st->diff01 = per_pixel(slot->new_dif01_dae[DI_STAT_WINDOWS - 1], mw, mh);
  st->glb_apl = per_pixel(slot->fd_luma_dae[DI_STAT_WINDOWS - 1], mw, mh);
  st->luma = per_pixel(slot->fd_luma[DI_STAT_WINDOWS - 1], mw, mh);
  // Keeps its sign; rules further on test for negative ranges.
  st->grad = per_pixel(grad_of(slot->grad_p_sum_dae, slot->grad_n_sum_dae), mw, mh);
  PQ_DBG(120, "glb_mot=%lld, detail_h=%lld, detail_v=%lld, nr=%dx%d, me=%dx%d\n", static_cast<long long>(st->glb_mot),
         static_cast<long long>(st->detail_h), static_cast<long long>(st->detail_v), static_cast<int>(di->nr_width),
         static_cast<int>(di->nr_height), static_cast<int>(di->me_width), static_cast<int>(di->me_height));
}

// Cuts the height less four rows into fifths and uses the first four. At 288 rows a is 56, so the
// bands are 2..58, 58..114, 114..170 and 170..226; neighbours share their border row. The register
// windows go to the slot, a second copy to the film record.
void film_wind_set(struct di_frame_state* slot, struct di_core_param* param) {
  di_param& di = param->di;
  di_film_param& film = param->film;
  // Film detection looks at four horizontal bands of the ME picture, two rows in from the top.
  const int32_t a = (di.me_height - 4) / 5;
  for (int k = 0; k < 4; ++k) {
    slot->fd_wnd[k][0] = 2 + k * a;
    slot->fd_wnd[k][1] = 2 + (k + 1) * a;
    // Windows 4 to 7 all span the full width.
    slot->fd_wnd[4 + k][0] = 0;
    slot->fd_wnd[4 + k][1] = di.me_width - 1;
    film.film_wnd_y[k][0] = 2 + k * a;
    // The limit applies to the film record, not to fd_wnd. At 288 rows it is 283, well beyond the
    // last band's 226, so it matters for very low pictures.
    film.film_wnd_y[k][1] = min(di.me_height - 5, 2 + (k + 1) * a);
  }
  PQ_DBG(101, "fd_y:[0]=%4d,[1]=%4d,[2]=%4d,[3]=%4d", film.film_wnd_y[0][1], film.film_wnd_y[1][1],
         film.film_wnd_y[2][1], film.film_wnd_y[3][1]);
}

void di_mcdi_check_ctrl(struct di_frame_state* slot, const struct nr_frame_state* nr_slot,
                        const struct di_core_param* param, const struct di_mot_stat* st) {
  const di_param& di = param->di;
  const bool sim_film = param->film.sim_film22 == 1;
  di_mot_counters& c = di_mot_cnt;

  // Motion vectors spread over the histogram: rows 0, 1 and 3 of the 4 x 12 bins.
  int32_t mv_cont1 = 0;
  for (uint32_t row = 0; row < 4; ++row) {
    // Leaves 36 bins, the highest value mv_cont1 can reach.
    if (row == 2) continue;
    for (uint32_t col = 0; col < 12; ++col)
      if (nr_slot->nr_hw_stat[row * 12 + col] > di.fw_di_mcdi_mv_hist_th) ++mv_cont1;
  }
  if (debug_level == 105) {
    for (uint32_t row = 0; row < 4; ++row) {
      const uint32_t* b = &nr_slot->nr_hw_stat[row * 12];
      PQ_DBG(105, "mv_hist[%d]=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", static_cast<int>(row), static_cast<int>(b[0]),
             static_cast<int>(b[1]), static_cast<int>(b[2]), static_cast<int>(b[3]), static_cast<int>(b[4]),
             static_cast<int>(b[5]), static_cast<int>(b[6]), static_cast<int>(b[7]), static_cast<int>(b[8]),
             static_cast<int>(b[9]), static_cast<int>(b[10]), static_cast<int>(b[11]));
    }
  }
  const int64_t tot_cnt = nr_slot->me_dtl_tot_cnt;
  const int64_t zmv_cnt = nr_slot->zmv_cnt;
  // In 1/64 of the vectors counted: 3000 of 12000 gives 16. With no vectors it is 0, which fails
  // the nearly-still test below.
  const int64_t zmv_ratio = div_or_zero(zmv_cnt * 64, tot_cnt);
  PQ_DBG(105, "small_mv=%d,%d, tot_cnt=%d, consis_sum=%d", static_cast<int>(nr_slot->small_mv_cnt),
         static_cast<int>(nr_slot->zmv_cnt), static_cast<int>(tot_cnt), static_cast<int>(nr_slot->consis_sum));
  PQ_DBG(105, "mv_cont1=%d, zmv_ratio=%lld, glb_mot=%lld, dtl_min=%lld\n", static_cast<int>(mv_cont1),
         static_cast<long long>(zmv_ratio), static_cast<long long>(st->glb_mot), static_cast<long long>(st->dtl_min));

  // Above SD the detail statistics are finer and the motion larger.
  int64_t gmv_th = di.fw_di_mcdi_gmv_th;
  int64_t hfrq_th = di.fw_di_mcdi_detail_hfrq_th;
  int64_t mot_th = di.fw_di_mot_detail_th;
  // The scene test near the end compares the adjusted hfrq_th with 2250. Above 720 wide that means
  // a tunable of 4500 or 4501, so changing the tunable also turns those scene rules off.
  if (di.nr_width > 720) {
    gmv_th *= 2;
    hfrq_th /= 2;
    mot_th /= 2;
  }

  int branch = 0;
  // Each frame takes one of four branches by its smaller detail value. The branches that do not
  // own a counter clear it, so a count stands for consecutive frames of the same kind.
  if (st->dtl_min > hfrq_th) {
    // Fine periodic detail: the MCDI finds false vectors.
    branch = 1;
    count_up(c.hfrq_cnt);
    c.glb_static_cnt = 0;
    // Needs both a long enough run and widely spread vectors; until then MCDI stays on unless film
    // is detected.
    mcdi_decide(slot, sim_film, c.hfrq_cnt > di.fw_di_mcdi_hfrq_cnt_th && mv_cont1 > di.fw_di_mcdi_mv_cnt_th);
  } else if (st->dtl_min <= mot_th) {
    branch = 2;
    c.hfrq_cnt = 0;
    c.glb_static_cnt = 0;
    // Little detail: neither count can build up, and film alone switches MCDI off.
    mcdi_decide(slot, sim_film, false);
  } else {
    c.hfrq_cnt = 0;
    if (st->glb_mot < gmv_th && zmv_ratio > di.fw_di_mcdi_zmv_ratio_th) {
      // Detailed, nearly still picture: stray vectors would shake it.
      branch = 3;
      count_up(c.glb_static_cnt);
      mcdi_decide(slot, sim_film,
                  c.glb_static_cnt > di.fw_di_mcdi_gmv_cnt_th && mv_cont1 > di.fw_di_mcdi_mv_cnt_th);
    } else {
      branch = 4;
      c.glb_static_cnt = 0;
      mcdi_decide(slot, sim_film, false);
    }
  }

  // Goes by film_mode, whereas the on/off decision above uses sim_film22, so the two can differ in
  // a frame. With the switch off the slot keeps its table.
  if (di.fw_di_mcdi_sad_ctrl_en == 1)
    memcpy(slot->mcdi_sad_tbl, param->film.film_mode == 0 ? sad_video : sad_film, sizeof slot->mcdi_sad_tbl);

  // Known HD scenes where the MCDI breaks up, told apart by their exact statistics.
  if (hfrq_th == 2250 && mv_cont1 >= 3) {
    // These rules can switch MCDI off but never back on. With tot_cnt 12000, a zmv_cnt of 600
    // gives ratio 3 and meets the first pair, 1000 gives 5 and meets the second.
    if (in_range(st->glb_mot, 3201, 3399) &&
        ((zmv_ratio <= 3 && in_range(zmv_cnt, 20, 799)) || (in_range(zmv_cnt, 801, 1499) && in_range(zmv_ratio, 4, 7))) &&
        tot_cnt > 11000)
      mcdi_off(slot);
    // Tests the raw difference sum besides the scaled one, which narrows the match further.
    if (in_range(st->glb_mot, 5201, 5399) && slot->dif02[DI_STAT_WINDOWS - 1] > 10700000u && zmv_ratio <= 3 &&
        in_range(zmv_cnt, 20, 799) && tot_cnt > 11000)
      mcdi_off(slot);
  }
  PQ_DBG(130, "mcdi: branch=%d, hfrq_cnt=%d, glb_static_cnt=%d, sim_film=%d, gain0=%d\n", branch,
         static_cast<int>(c.hfrq_cnt), static_cast<int>(c.glb_static_cnt), sim_film ? 1 : 0,
         static_cast<int>(slot->mcdi_gain[0]));
}

// Picks one of three settings with a delay: a level must hold for more frames than its count
// threshold, and the normal setting applies until then. With 380 and a count of 5, six frames at
// 400 select glb_moving on the sixth. A value from 220 to 380 clears both counts.
void di_mot_base_glb_mot(struct di_frame_state* slot, const struct di_param* di, const struct di_mot_stat* st) {
  uint8_t& move = di_mot_cnt.glb_cnt[0];
  uint8_t& still = di_mot_cnt.glb_cnt[1];
  const int64_t g = st->glb_mot;
  const glb_setting* out = &glb_normal;
  if (g > di->glb_mot_move_th) {
    count_up(move);
    // True whenever the moving threshold is not below the still threshold, as with the initial 380
    // and 220. If they are tuned to overlap, both counts grow and moving wins.
    if (g >= di->glb_mot_still_th) {
      still = 0;
      if (move > di->glb_mot_move_cnt_th) out = &glb_moving;
    } else {
      count_up(still);
      if (move > di->glb_mot_move_cnt_th)
        out = &glb_moving;
      else if (still > di->glb_mot_still_cnt_th)
        out = &glb_still;
    }
  } else {
    move = 0;
    if (g < di->glb_mot_still_th) {
      count_up(still);
      if (still > di->glb_mot_still_cnt_th) out = &glb_still;
    } else {
      still = 0;
    }
  }
  // Written on every call, so a setting ends as soon as its run is broken.
  slot->glb_mot_ctrl = out->ctrl;
  slot->glb_mot_reg = out->reg;
  PQ_DBG(120, "glb_mot: move=%d, still=%d, ctrl=0x%x\n", static_cast<int>(move), static_cast<int>(still),
         static_cast<unsigned>(out->ctrl));
}

// Works in layers, later ones overriding earlier ones: the detail class picks the mode through run
// counters, then narrow scene rules change the mode or load a preset, and finally the input class
// picks the thresholds. Swapping layers changes the outcome.
void di_mot_base_detail_glb_mot(struct di_frame_state* slot, const struct di_param* di, uint32_t format_flags,
                                uint32_t v_sig_fmt, const struct di_mot_stat* st) {
  di_mot_counters& c = di_mot_cnt;
  const bool sd = di->nr_width <= 720;
  int64_t hfrq_th = di->fw_di_mot_detail_hfrq_th;
  // Multiplies before dividing to limit rounding. A threshold of 4500 becomes 3000 at 1920 wide
  // and 2250 at other widths above 720.
  if (!sd) hfrq_th = di->nr_width == 1920 ? hfrq_th * 2 / 3 : hfrq_th / 2;
  const int64_t mm_th = sd ? di->fw_di_mot_mot_th : 2 * static_cast<int64_t>(di->fw_di_mot_mot_th);
  const int64_t diff02 = st->diff02;
  const int64_t dtl_max = st->dtl_max;
  const int64_t dtl_min = st->dtl_min;
  // Ratios from 256 up wrap: 300 becomes 44. The range tests below see the wrapped number, while
  // di_mot_base_luma uses the full one.
  const int64_t ratio = static_cast<uint8_t>(st->dtl_ratio);  // an 8-bit value here

  if (dtl_max > hfrq_th) {
    // High-frequency detail in motion: the finest motion steps.
    c.small_detail_glb_cnt = 0;
    c.static_detail_cnt = 0;
    c.basic_detail_cnt = 0;
    // Mode 1 waits for a run of moving frames; one calmer frame restarts the count and returns to
    // mode 4.
    if (diff02 > mm_th) {
      count_up(c.hfrq_cnt_dtl);
      slot->mot_mode = c.hfrq_cnt_dtl > di->fw_di_mot_hfrq_cnt_th ? 1 : 4;
    } else {
      c.hfrq_cnt_dtl = 0;
      slot->mot_mode = 4;
    }
  } else if (dtl_max > di->fw_di_mot_detail_th) {
    c.hfrq_cnt_dtl = 0;
    c.small_detail_glb_cnt = 0;
    // Three motion levels: below the static threshold, below the basic threshold, and above. Only
    // a run in the middle level can leave mode 4, and a frame in either other level restarts it.
    if (diff02 < di->fw_di_mot_static_th) {
      count_up(c.static_detail_cnt);
      c.basic_detail_cnt = 0;
    } else {
      c.static_detail_cnt = 0;
      if (diff02 < di->fw_di_mot_basic_th)
        count_up(c.basic_detail_cnt);
      else
        c.basic_detail_cnt = 0;
    }
    slot->mot_mode = c.basic_detail_cnt > di->fw_di_mot_small_cnt_th ? 2 : 4;
  } else {
    c.hfrq_cnt_dtl = 0;
    c.static_detail_cnt = 0;
    c.basic_detail_cnt = 0;
    const int64_t l = sd ? di->fw_di_mot_detail_small_th_480i : di->fw_di_mot_detail_small_th_1080i;
    const int64_t h = sd ? di->fw_di_mot_gmv_small_maxth_480i : di->fw_di_mot_gmv_small_maxth_1080i;
    const int64_t s = sd ? di->fw_di_mot_static_th : di->fw_di_mot_static_th / 2;
    // Motion must lie strictly between the two limits; a still picture or a large movement both
    // restart the run.
    if (dtl_max < l && s < diff02 && diff02 < h) {
      count_up(c.small_detail_glb_cnt);
      slot->mot_mode = c.small_detail_glb_cnt > di->fw_di_mot_small_cnt_th ? 1 : 4;
    } else {
      c.small_detail_glb_cnt = 0;
      slot->mot_mode = 4;
    }
  }

  const int64_t apl = st->glb_apl;
  const int64_t grad = st->grad;
  if (!sd) {
    // A 1080i scene whose fine texture the default preset smears.
    if (nr_is(di, 1920, 540) && in_range(st->detail_h, 300, 500) && st->detail_v >= 380 && in_range(grad, -14, -5) &&
        ratio <= 13 && (diff02 <= 21 || in_range(diff02, 203, 205)) && in_range(apl, 38000, 39000))
      load_preset(slot, 1);
  } else {
    // apl separates the groups: g1 is below 15000, g2 and g3 start at or above it. g2 needs strong
    // detail and motion, g3 weak ones.
    const bool g1 = apl < 15000 && in_range(diff02, 600, 1000) && dtl_max >= 1000;
    const bool g2 = apl >= 15000 && in_range(diff02, 1400, 3500) && dtl_max >= 2800 && in_range(ratio, 13, 15);
    const bool g3_apl = in_range(apl, 16800, 20999);
    const bool g3 = g3_apl && in_range(diff02, 2, 500) && dtl_max <= 1200 && in_range(ratio, 18, 25);
    bool rule_g = false, rule_f = false;
    if ((g1 && in_range(ratio, 12, 14)) || g2 || g3) {
      rule_g = true;
      // The first eight fields of preset 2. With the single fields and mode set below, the picture
      // moves towards that preset while the remaining fields keep their values.
      static const uint16_t head[8] = {12, 30, 1, 1, 3, 32, 4, 3};
      memcpy(slot->mot_img, head, sizeof head);
      slot->mot_img[13] = 10;
      slot->mot_img[14] = 10;
      slot->mot_img[15] = 1;
      slot->mot_img[23] = 0;
      slot->mot_mode = 2;
    } else if (g1 || g3_apl) {
      // A g1 picture whose ratio misses 12 to 14, or one in the g3 brightness range that fails the
      // rest of g3.
      rule_f = true;
    }
    // Runs after the group rules and may override their mode. The 720x240 case has its own scene
    // rule; other SD sizes apart from 720x288 get none.
    if (!nr_is(di, 720, 288)) {
      if (nr_is(di, 720, 240) && in_range(st->detail_h, 2800, 2950) && st->detail_v >= 3700 && in_range(grad, 37, 150) &&
          in_range(diff02, 101, 500) && in_range(apl, 28500, 28700))
        slot->mot_mode = 2;
    } else if (rule_f || !in_range(apl, 28000, 32000)) {
      // Loading the preset also discards fields set by the group rule above.
      if (in_range(apl, 8000, 12000) && dtl_min > 450 && dtl_max < 750 && ratio < 15 && grad < 0) load_preset(slot, 5);
    } else if (in_range(ratio, 16, 18) && diff02 >= 20) {
      slot->mot_mode = 4;
    }
    // A very large frame difference: the strongest motion preset.
    if (slot->dif02_dae[DI_STAT_WINDOWS - 1] >= 10000000u) load_preset(slot, 5);
    PQ_DBG(122, "detail class: g=%d, f=%d\n", rule_g ? 1 : 0, rule_f ? 1 : 0);
  }

  // Must precede the DTV step, which replaces these tables when bit 0 of its mode is set. Bit 1
  // forces mode 4, and a value of 3 does both.
  load_th(slot, sd ? th_sd : th_hd);
  if (is_dtv_sd(di, format_flags, v_sig_fmt)) {
    if (di->fw_di_mot_dtv_av_mode & 1u) load_th(slot, th_dtv);
    if (di->fw_di_mot_dtv_av_mode & 2u) slot->mot_mode = 4;
  }
  PQ_DBG(122, "dtl_max=%lld, dtl_min=%lld, ratio=%lld, diff02=%lld, apl=%lld, grad=%lld, mode=%d, cnt=%d,%d,%d,%d\n",
         static_cast<long long>(dtl_max), static_cast<long long>(dtl_min), static_cast<long long>(ratio),
         static_cast<long long>(diff02), static_cast<long long>(apl), static_cast<long long>(grad),
         static_cast<int>(slot->mot_mode), static_cast<int>(c.hfrq_cnt_dtl), static_cast<int>(c.small_detail_glb_cnt),
         static_cast<int>(c.static_detail_cnt), static_cast<int>(c.basic_detail_cnt));
}

// Flicker shows as brightness that goes up and down from frame to frame. Each call compares the
// new luma with the stored one, adds a bit to the ten-frame history and counts consecutive
// suspicious frames.
void di_mot_base_luma(struct di_param* di, const struct di_mot_stat* st) {
  di_mot_counters& c = di_mot_cnt;
  const int64_t luma = st->luma;
  const int64_t pre = c.luma_value_pre;
  // Equal luma counts as a fall, here and in the history bit.
  const int8_t sign = luma > pre ? 1 : -1;
  const int64_t big = max(luma, pre);
  // Change relative to the brighter frame, in 1/128: 10000 to 12000 gives 21. Two black frames
  // give 0.
  const uint16_t diff_ratio = static_cast<uint16_t>(div_or_zero(abs64(luma - pre) * 128, big));
  c.luma_value_hist = ((c.luma_value_hist * 2u) + (luma > pre ? 1u : 0u)) & 0x3ffu;
  const int e = flicker_pattern(c.luma_value_hist);

  // The direction must have reversed since the last frame, which keeps a steady fade from
  // counting. The detail limits leave out both flat and very busy pictures.
  const bool detail_ok = sign != c.sign_flag_pre && st->dtl_max <= 3299 && st->dtl_min > 250;
  const bool rule_a = di->nr_width <= 720 && diff_ratio > di->fw_di_mot_flicker_ratio_th_480i && detail_ok;
  const bool rule_b = di->nr_width > 720 && diff_ratio > di->fw_di_mot_flicker_ratio_th_1080i && detail_ok;
  bool flicker = rule_a || rule_b;
  // The history patterns are a second chance for sources whose change is too small for the ratio
  // test, tied to exact input sizes.
  if (!rule_a) {
    const bool rule_c = e == 1 && nr_is(di, 720, 288) && st->dtl_ratio > 13 &&
                        (luma > 19999 || (luma > 16000 && st->diff02 < 800)) && st->diff01 > 49 && st->dtl_min <= 1100;
    const bool rule_d = e == 2 && nr_is(di, 720, 240) && in_range(diff_ratio, 11, 14) && in_range(st->dtl_ratio, 12, 17) &&
                        st->dtl_min >= 480;
    flicker = flicker || rule_c || rule_d;
  }
  if (flicker)
    count_up(c.flicker_cnt);
  else
    c.flicker_cnt = 0;
  // A single frame without suspicion clears the count and with it the flag.
  di->fw_mot_state[DI_MOT_FLICKER] = c.flicker_cnt > di->fw_di_mot_flicker_cnt_th ? 1 : 0;
  PQ_DBG(124, "flicker: luma=%lld, pre=%lld, ratio=%d, hist=0x%x, e=%d, cnt=%d, flag=%d\n", static_cast<long long>(luma),
         static_cast<long long>(pre), static_cast<int>(diff_ratio), static_cast<unsigned>(c.luma_value_hist), e,
         static_cast<int>(c.flicker_cnt), static_cast<int>(di->fw_mot_state[DI_MOT_FLICKER]));
  // Stored last, since everything above compares against the previous frame. While this step is
  // disabled the stored values do not move.
  c.luma_value_pre = static_cast<uint32_t>(luma);
  c.sign_flag_pre = sign;
}

void di_mot_reg_force_debug(struct di_frame_state* slot, const struct di_param* di) {
  const uint8_t m = di->fw_di_mot_force_mode;
  // 0 and values above 5 leave the automatic choice in place. The threshold tables are not forced.
  if (m >= 1 && m <= 5) load_preset(slot, m);
}

// The forced preset comes last so that it beats the automatic one. The global motion step has no
// switch of its own.
void di_mot_dae_reg_up(struct di_frame_state* slot, struct di_core_param* param, uint32_t format_flags,
                       uint32_t v_sig_fmt, const struct di_mot_stat* st) {
  di_param& di = param->di;
  di_mot_base_glb_mot(slot, &di, st);
  if (di.fw_di_mot_detail_ctrl_en == 1) di_mot_base_detail_glb_mot(slot, &di, format_flags, v_sig_fmt, st);
  // Cleared first, so the flag reads 0 when the luma check is disabled. di_motion_static_ctrl may
  // raise it again at the output site.
  di.fw_mot_state[DI_MOT_FLICKER] = 0;
  if (di.fw_di_mot_apl_ctrl_en == 1) di_mot_base_luma(&di, st);
  di_mot_reg_force_debug(slot, &di);
}

// Compares this frame with the values kept from the previous call, tries five rules in order and
// stores the new values. The rules work on raw sums, so their limits depend on picture size.
void di_motion_static_ctrl(const struct di_frame_state* slot, struct di_core_param* param) {
  di_param& di = param->di;
  di_mot_counters& c = di_mot_cnt;
  const int64_t d = slot->dif02[DI_STAT_WINDOWS - 1];
  const int64_t l = slot->fd_luma[DI_STAT_WINDOWS - 1];
  const int64_t l4 = slot->fd_luma[DI_STAT_WINDOWS - 2];
  const int64_t g = grad_of(slot->grad_p_sum, slot->grad_n_sum);
  int64_t wmax = 0;
  // Largest difference among the five picture windows, leaving out the whole-picture entry.
  for (int w = 0; w < DI_STAT_WINDOWS - 1; ++w) wmax = max<int64_t>(wmax, slot->dif02[w]);
  const bool video = param->film.film_mode == 0;

  // Ratio to the previous frame in thousandths. The added 1 avoids a division by zero and pulls an
  // unchanged picture just under 1000: 100000 * 1000 / 100001 is 999.
  const int64_t luma5 = (l / 256) * 1000 / (static_cast<int64_t>(c.glb_luma_pre) / 256 + 1);
  const int64_t luma4 = (l4 / 256) * 1000 / (static_cast<int64_t>(c.region4_luma_pre) / 256 + 1);
  const int64_t maxsub = (wmax / 16) * 1000 / (static_cast<int64_t>(c.diff02_maxsub_pre) / 16 + 1);
  const int64_t dr = (d / 16) * 1000 / (static_cast<int64_t>(c.diff02_pre) / 16 + 1);
  // A previous gradient of -1 makes the divisor zero, hence the guarded division.
  const int64_t gr = div_or_zero(1000 * g, static_cast<int64_t>(c.grad_pre) + 1);
  const int64_t dl = abs64(l - c.glb_luma_pre);
  const int64_t dl4 = abs64(l4 - c.region4_luma_pre);
  // Starts with what the analysis step left. A rule that does not match leaves it alone, so a flag
  // raised by the luma check normally survives.
  uint8_t& flag = di.fw_mot_state[DI_MOT_FLICKER];

  // Still pictures whose luma still moves: the motion detector would see motion in them.
  int rule = 0;
  if (c.diff02_pre <= 299 && d <= 299 && dl4 <= 20000 && video && in_range(dl, 1, 200000)) {
    rule = 1;
    flag = 1;
    // At this size a small residual difference in both frames, 11 to 299, takes the flag down
    // again, even one raised by the luma check. The rules below may still set it.
    if (nr_is(&di, 720, 288) && d > 10 && c.diff02_pre > 10) flag = 0;
  }
  // The stored luma must be non-zero, which excludes the first frame after load.
  if (in_range(g, 30001, 33999) && c.glb_luma_pre != 0 && d < 300 && dl < 1000 && video) {
    rule = 2;
    flag = 1;
  }
  // Looks at the jump of the ratio itself: from 999 to 1110 is 111 and passes the limit of 100.
  if ((abs64(luma5 - c.luma5_ratio_pre) > 100 || abs64(luma4 - c.luma4_ratio_pre) > 80) && c.diff02_pre <= 299 &&
      d < 300 && video) {
    rule = 3;
    flag = 1;
  }
  // Matches one exact set of sums; any change to how they are gathered would silence it.
  if (g == 991 && l == 8622142 && d == 0 && video) {
    rule = 4;
    flag = 1;
  }
  // A gradient ratio around -1000 means the gradient kept its size but changed sign while the
  // frame difference is zero. Unlike the other rules, this one does not ask for video content.
  if (maxsub == 0 && dr == 0 && d == 0 && in_range(gr, -1300, -700) && (luma5 == 995 || luma5 == 1004) &&
      l > 56999999) {
    rule = 5;
    flag = 1;
  }
  PQ_DBG(140, "static: rule=%d, flag=%d, diff02=%lld, luma5=%lld, luma4=%lld, maxsub=%lld, dr=%lld, gr=%lld\n", rule,
         static_cast<int>(flag), static_cast<long long>(d), static_cast<long long>(luma5),
         static_cast<long long>(luma4), static_cast<long long>(maxsub), static_cast<long long>(dr),
         static_cast<long long>(gr));

  // Kept until all rules have run, because they need the previous frame's values. One call per
  // frame is assumed; a second call would compare the frame with itself.
  c.diff02_pre = static_cast<uint32_t>(d);
  c.luma4_ratio_pre = static_cast<int32_t>(luma4);
  c.diff02_maxsub_pre = static_cast<uint32_t>(wmax);
  c.glb_luma_pre = static_cast<uint32_t>(l);
  c.luma5_ratio_pre = static_cast<int32_t>(luma5);
  c.grad_pre = static_cast<int32_t>(g);
  c.region4_luma_pre = static_cast<uint32_t>(l4);
}

}  // extern "C"
