// Commands for the picture-quality hosts: the luma-curve record (tuning words, histogram,
// frames, curves), the frequency-meter counters and score, and the colour-tune table (sector
// gains, single colours and a lattice).
#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include <cvx_media/pq.h>
#include <cvx_media_host/pq_host.h>

#include "scenario.h"

namespace tvpq {

namespace {

// Feeds three picture-quality callbacks with data made up by the scenario and prints what they
// return. The histogram and the colour-tune parameters live here between commands, while tuning
// words, meter counters and results live in the host records. Histogram and gain commands work
// before a module is loaded; commands that call a module, and those that write luma tuning words,
// check the binding first. For the luma curve, the histogram is copied into the module's input on
// each frame, then the callbacks run and print luma reads the output.
tonix_drv_param& trec() { return cvx_host::tonix_record(); }

// Checks the two pointers that luma_frame uses without a test. The refresh callback is optional
// and is not part of this condition.
bool require_luma(std::string* error) {
  if (trec().tonix_main_cb == nullptr || trec().tonix_input == nullptr) {
    *error = "the luma curve is not bound (load contrax)";
    return false;
  }
  return true;
}

// The host's histogram and the luma sum that goes with it (each bin counted at its centre).
std::array<int32_t, TONIX_HIST_BINS>& host_hist() {
  // One histogram for the whole process, kept across commands and module loads until reset()
  // clears it at the start of a session.
  static std::array<int32_t, TONIX_HIST_BINS> h{};
  return h;
}

// Adds in 64 bits and clamps, because bins may each hold up to INT32_MAX: two full bins still fit
// in 32 bits, three do not.
uint32_t hist_total() {
  uint64_t t = 0;
  for (int32_t v : host_hist()) t += static_cast<uint32_t>(v);
  return static_cast<uint32_t>(std::min<uint64_t>(t, UINT32_MAX));
}

// Requires a bound luma curve. The input is complete before any callback runs, and it is refilled
// from the host's histogram on each frame, so changes a callback makes to those bins do not reach
// the next frame.
void luma_frame() {
  tonix_alg_input_param& in = *trec().tonix_input;
  uint64_t sum = 0;
  for (int i = 0; i < TONIX_HIST_BINS; ++i) {
    in.pre_0_gamma[i] = host_hist()[static_cast<size_t>(i)];
    // Bin i covers 16 levels and counts at 16 * i + 8, so bin 30 counts at 488. With 1048576
    // pixels there, the sum is 511705088. The 64-bit sum is clamped below when it no longer fits
    // in the 32-bit field.
    sum += static_cast<uint64_t>(static_cast<uint32_t>(host_hist()[static_cast<size_t>(i)])) * (16u * i + 8u);
  }
  // The input has one entry after the regular bins; no pixels are ever put there.
  in.pre_0_gamma[TONIX_HIST_BINS] = 0;
  in.ve_tonix_luma_sum = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  // Refresh is optional and runs after the input is filled but before the main callback.
  if (trec().tonix_refresh_cb != nullptr) trec().tonix_refresh_cb();
  trec().tonix_main_cb(hist_total());
}

// luma-word WORD VALUE: a word of param_for_tonix (0..80).
bool cmd_luma_word(session&, const command_args& a, std::string* error) {
  if (!require_luma(error)) return false;
  int64_t w = 0, v = 0;
  if (!parse_in_range(a.words[0], 0, TONIX_PARAM_WORDS - 1, &w, error) ||
      !parse_in_range(a.words[1], INT32_MIN, INT32_MAX, &v, error))
    return false;
  // The word stays in the record, so it applies to all later frames until it is written again.
  trec().param_for_tonix[w] = static_cast<int32_t>(v);
  return true;
}

// luma-ble WORD VALUE: a word of ble_whe_par (0..5).
bool cmd_luma_ble(session&, const command_args& a, std::string* error) {
  if (!require_luma(error)) return false;
  int64_t w = 0, v = 0;
  if (!parse_in_range(a.words[0], 0, TONIX_BLE_WORDS - 1, &w, error) ||
      !parse_in_range(a.words[1], INT32_MIN, INT32_MAX, &v, error))
    return false;
  trec().ble_whe_par[w] = static_cast<int32_t>(v);
  return true;
}

// luma-hist FIRST LAST COUNT: bins FIRST..LAST hold COUNT pixels each, the others none.
bool cmd_luma_hist(session&, const command_args& a, std::string* error) {
  // Needs no bound module, so the picture can be prepared before load. LAST has FIRST as its lower
  // bound, so the range holds at least one bin.
  int64_t first = 0, last = 0, count = 0;
  if (!parse_in_range(a.words[0], 0, TONIX_HIST_BINS - 1, &first, error) ||
      !parse_in_range(a.words[1], first, TONIX_HIST_BINS - 1, &last, error) ||
      !parse_in_range(a.words[2], 0, INT32_MAX, &count, error))
    return false;
  // Clearing first makes luma-hist replace the whole picture; luma-bin changes one bin and keeps
  // the others. To combine them, luma-hist must come first.
  host_hist().fill(0);
  for (int64_t i = first; i <= last; ++i) host_hist()[static_cast<size_t>(i)] = static_cast<int32_t>(count);
  return true;
}

// luma-bin BIN COUNT: one bin of the histogram.
bool cmd_luma_bin(session&, const command_args& a, std::string* error) {
  int64_t bin = 0, count = 0;
  if (!parse_in_range(a.words[0], 0, TONIX_HIST_BINS - 1, &bin, error) ||
      !parse_in_range(a.words[1], 0, INT32_MAX, &count, error))
    return false;
  host_hist()[static_cast<size_t>(bin)] = static_cast<int32_t>(count);
  return true;
}

// luma-frames N: N frames of the current histogram.
bool cmd_luma_frames(session&, const command_args& a, std::string* error) {
  if (!require_luma(error)) return false;
  int64_t n = 0;
  // At least one frame is required here, unlike frames and ldim-vsync, which accept 0.
  if (!parse_in_range(a.words[0], 1, 100000, &n, error)) return false;
  for (int64_t f = 0; f < n; ++f) luma_frame();
  return true;
}

// print luma: the read-only values and both curves, eight points a line.
bool cmd_print_luma(session& s, const command_args&, std::string* error) {
  if (!require_luma(error)) return false;
  // The total is computed from the current histogram, while the luma sum is what the last frame
  // stored. After a luma-hist without a luma-frames, the two describe different pictures.
  const tonix_dbg_ro_param& ro = *trec().tonix_dbg_ro;
  s.out() << "luma: total " << hist_total() << " luma_sum " << trec().tonix_input->ve_tonix_luma_sum
          << " luma_avg8 " << *ro.ro_luma_avg4 << " var_d8 " << *ro.ro_var_d8 << " brightness "
          << *ro.ro_tonix_brightness << "\n";
  const tonix_alg_output_param& o = *trec().tonix_output;
  for (int i = 0; i < TONIX_CURVE_POINTS; i += 8) {
    s.out() << "curve " << i << ":";
    // The min handles a last line with fewer than eight points. Each pair shows the plain curve
    // value, a slash and its 10b counterpart.
    for (int j = i; j < std::min(i + 8, TONIX_CURVE_POINTS); ++j)
      s.out() << " " << static_cast<unsigned>(o.ve_tonix_tgt[j]) << "/" << o.ve_tonix_tgt_10b[j];
    s.out() << "\n";
  }
  return true;
}

// ---- frequency meter ------------------------------------------------------------------------

// fmeter-cnt BANK C0 C1 C2 C3
bool cmd_fmeter_cnt(session&, const command_args& a, std::string* error) {
  int64_t bank = 0;
  if (!parse_in_range(a.words[0], 0, 1, &bank, error)) return false;
  // The second bank starts 16 words after the first, and only the first four words of either bank
  // are written.
  uint32_t* w = cvx_host::fmeter_counters() + (bank == 0 ? 0 : 16);
  for (int i = 0; i < 4; ++i) {
    int64_t v = 0;
    // Counters are stored as they parse, so a bad C2 is reported after C0 and C1 have changed. The
    // scenario ends at that line anyway.
    if (!parse_in_range(a.words[static_cast<size_t>(i) + 1], 0, UINT32_MAX, &v, error)) return false;
    w[i] = static_cast<uint32_t>(v);
  }
  return true;
}

// fmeter-score WIDTH HEIGHT: one score, printed.
bool cmd_fmeter_score(session& s, const command_args& a, std::string* error) {
  fmeter_drv_param& fm = cvx_host::fmeter_record();
  if (fm.fmeter_score_cb == nullptr) {
    *error = "the frequency meter is not bound (load contrax)";
    return false;
  }
  int64_t w = 0, h = 0;
  if (!parse_in_range(a.words[0], 0, UINT32_MAX, &w, error) || !parse_in_range(a.words[1], 0, UINT32_MAX, &h, error))
    return false;
  // The callback leaves its results in the record, so they are read only after it returns.
  fm.fmeter_score_cb(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  // The digits are cast so that they print as numbers even if their type is character-sized.
  s.out() << "fmeter: score0 " << fm.fmeter_score0 << " score1 " << fm.fmeter_score1 << " digits "
          << static_cast<unsigned>(fm.fmeter_hundreds) << static_cast<unsigned>(fm.fmeter_tens)
          << static_cast<unsigned>(fm.fmeter_units) << " div10 " << fm.fmeter_score_div10 << "\n";
  return true;
}

// ---- colour tune ----------------------------------------------------------------------------

std::array<int32_t, CT_PARAM_WORDS>& ct_param() {
  // Shared by ct-gains, ct-colour and ct-grid: gains stay in force until overwritten or until
  // reset() clears them at the start of a session.
  static std::array<int32_t, CT_PARAM_WORDS> p{};
  return p;
}

// The word is the index of the sector's first gain; the R, G and B gains lie in three consecutive
// words from there.
struct sector_name {
  const char* name;
  int word;
};
// The sectors fill words 1 to 18 in steps of three: green takes 4, 5 and 6, yellow 16, 17 and 18.
// No command writes word 0, so it stays 0.
const sector_name sectors[] = {{"red", 1}, {"green", 4}, {"blue", 7}, {"cyan", 10}, {"magenta", 13}, {"yellow", 16}};

// Only commands that run the tune need this; ct-gains can fill the parameters before huedial is
// loaded.
bool require_ct(std::string* error) {
  if (cvx_host::ct_table().ct_cb == nullptr) {
    *error = "the colour tune is not bound (load huedial)";
    return false;
  }
  return true;
}

// ct-gains SECTOR R G B
bool cmd_ct_gains(session&, const command_args& a, std::string* error) {
  const sector_name* sec = nullptr;
  for (const sector_name& sn : sectors)
    if (a.words[0] == sn.name) sec = &sn;
  if (sec == nullptr) {
    *error = "unknown sector '" + a.words[0] + "' (red green blue cyan magenta yellow)";
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    int64_t v = 0;
    if (!parse_in_range(a.words[static_cast<size_t>(i) + 1], INT32_MIN, INT32_MAX, &v, error)) return false;
    // Touches only this sector's three words, so gains of different sectors add up over several
    // ct-gains lines.
    ct_param()[static_cast<size_t>(sec->word + i)] = static_cast<int32_t>(v);
  }
  return true;
}

// Takes three words from index at, which the caller must have. Any 32-bit value is accepted, so
// colours outside 0..1023 can be tried as well.
bool parse_colour(const command_args& a, size_t at, std::array<int32_t, 3>* c, std::string* error) {
  for (size_t i = 0; i < 3; ++i) {
    int64_t v = 0;
    if (!parse_in_range(a.words[at + i], INT32_MIN, INT32_MAX, &v, error)) return false;
    (*c)[i] = static_cast<int32_t>(v);
  }
  return true;
}

// The result must point to three values; a plain pointer lets ct-grid pass a position inside its
// lattice.
void print_colour(session& s, const std::array<int32_t, 3>& in, const int32_t* out) {
  s.out() << "ct: (" << in[0] << ", " << in[1] << ", " << in[2] << ") -> (" << out[0] << ", " << out[1] << ", "
          << out[2] << ")\n";
}

// ct-colour R G B: one colour through the tune.
bool cmd_ct_colour(session& s, const command_args& a, std::string* error) {
  if (!require_ct(error)) return false;
  std::array<int32_t, 3> c{};
  if (!parse_colour(a, 0, &c, error)) return false;
  int32_t out[3] = {0, 0, 0};
  // The last argument is the edge of a lattice, not a number of colours: 1 means 1 x 1 x 1, a
  // single colour, and ct-grid passes N for N * N * N colours.
  cvx_host::ct_table().ct_cb(ct_param().data(), c.data(), out, 1);
  print_colour(s, c, out);
  return true;
}

// ct-grid N: an N x N x N lattice from 0 to 1023 per channel through the tune; prints the
// colours that changed (at most 16) and how many did.
bool cmd_ct_grid(session& s, const command_args& a, std::string* error) {
  if (!require_ct(error)) return false;
  int64_t n = 0;
  // The lower bound of 2 keeps the division by n - 1 valid. The upper bound of 65 gives 274625
  // colours, three values each.
  if (!parse_in_range(a.words[0], 2, 65, &n, error)) return false;
  const size_t count = static_cast<size_t>(n * n * n);
  std::vector<int32_t> in(count * 3), out(count * 3, 0);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j)
      for (int64_t k = 0; k < n; ++k) {
        // Red varies slowest and blue fastest, with the three channels side by side. For N = 5,
        // position (1, 2, 3) is colour 38 and starts at index 114.
        const size_t idx = static_cast<size_t>((i * n + j) * n + k) * 3;
        // Multiplying before dividing makes the last step exactly 1023. For N = 5 the levels are
        // 0, 255, 511, 767 and 1023.
        in[idx] = static_cast<int32_t>(i * 1023 / (n - 1));
        in[idx + 1] = static_cast<int32_t>(j * 1023 / (n - 1));
        in[idx + 2] = static_cast<int32_t>(k * 1023 / (n - 1));
      }
  cvx_host::ct_table().ct_cb(ct_param().data(), in.data(), out.data(), static_cast<int32_t>(n));
  size_t changed = 0;
  for (size_t c = 0; c < count; ++c) {
    if (std::equal(&in[c * 3], &in[c * 3] + 3, &out[c * 3])) continue;
    // The counter goes up before the test, so the first 16 changed colours are printed and the
    // rest are still counted for the summary.
    if (++changed <= 16) print_colour(s, {in[c * 3], in[c * 3 + 1], in[c * 3 + 2]}, &out[c * 3]);
  }
  s.out() << "ct grid " << n << ": " << changed << " of " << count << " colours changed\n";
  return true;
}

// The word counts are what lets handlers index their arguments unchecked: fmeter-cnt, for example,
// reads words 0 to 4 and so demands exactly five.
const command pq_table[] = {
    {"luma-word", 2, 2, false, "luma-word WORD VALUE", cmd_luma_word},
    {"luma-ble", 2, 2, false, "luma-ble WORD VALUE", cmd_luma_ble},
    {"luma-hist", 3, 3, false, "luma-hist FIRST LAST COUNT", cmd_luma_hist},
    {"luma-bin", 2, 2, false, "luma-bin BIN COUNT", cmd_luma_bin},
    {"luma-frames", 1, 1, false, "luma-frames N", cmd_luma_frames},
    {"print luma", 0, 0, false, "print luma", cmd_print_luma},
    {"fmeter-cnt", 5, 5, false, "fmeter-cnt BANK C0 C1 C2 C3", cmd_fmeter_cnt},
    {"fmeter-score", 2, 2, false, "fmeter-score WIDTH HEIGHT", cmd_fmeter_score},
    {"ct-gains", 4, 4, false, "ct-gains SECTOR R G B", cmd_ct_gains},
    {"ct-colour", 3, 3, false, "ct-colour R G B", cmd_ct_colour},
    {"ct-grid", 1, 1, false, "ct-grid N", cmd_ct_grid},
};

// Clears the host records and also the two arrays kept in this file, so a session does not inherit
// a picture or gains from an earlier one.
void reset() {
  cvx_host::pq_host_reset();
  host_hist().fill(0);
  ct_param().fill(0);
}

// Same condition as require_luma, without the message; luma_frame depends on it. The frequency
// meter and the colour tune take no part in frames.
bool frame_active() { return trec().tonix_main_cb != nullptr && trec().tonix_input != nullptr; }

// One luma-curve frame of the current histogram.
bool run_frame(session&, std::string*) {
  luma_frame();
  return true;
}

}  // namespace

// Without extern this const object would be local to the file and the interface list could not
// refer to it.
extern const host_interface pq_host_interface = {"pq", pq_table, reset, frame_active, run_frame};

// Built-in scenarios of the picture-quality modules.
extern const char contrax_scenario_text[] = R"(# contrax: luma curve on flat, dark and one-level pictures, then the detail score
echo == load ==
load contrax
luma-word 0 1
echo == flat picture: 16384 pixels in every bin ==
luma-hist 0 63 16384
luma-frames 3
print luma
echo == dark picture with adaptive brightness ==
luma-word 16 26
luma-word 18 36
luma-word 19 64
luma-hist 2 9 131072
luma-frames 4
print luma
echo == one grey level: identity curve ==
luma-hist 30 30 1048576
luma-frames 2
print luma
echo == panel black and white adjustment ==
luma-ble 0 1
luma-ble 3 1
luma-frames 1
print luma
echo == detail score ==
fmeter-cnt 0 2 100 898 0
fmeter-cnt 1 60 100 840 0
fmeter-score 1920 1080
fmeter-score 3840 2160
unload contrax
)";

// Gains accumulate through this text: the red gains are still set when the yellow line runs, and
// the lattice of 125 colours goes through both.
extern const char huedial_scenario_text[] = R"(# huedial: colour tune by hue sector
load huedial
echo == no gains: colours unchanged ==
ct-colour 1000 200 200
echo == red sector gains ==
ct-gains red 20 100 -50
ct-colour 1000 200 200
ct-colour 1000 500 0
ct-colour 1000 0 500
ct-colour 0 1000 0
echo == yellow gains that would swap the brightest channel ==
ct-gains yellow -100 100 0
ct-colour 1000 990 0
echo == a 5x5x5 lattice ==
ct-grid 5
unload huedial
)";

}  // namespace tvpq
