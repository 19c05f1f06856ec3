// The module parameters of contrax. Most of the luma-curve ones mirror words of
// param_for_tonix and are rewritten every frame; the two gain arrays are read per curve point.
#include <kernel/kernel.h>

#include "contrax.h"

// Owner and group may write, everyone else may only read.
#define CONTRAX_PERM 0664

extern "C" {
int s_hist_gain_base = 128;
// One gain per curve point. A store with fewer values replaces only the leading ones and leaves
// the rest in force.
int s_hist_gain[TONIX_CURVE_POINTS] = {
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
int c_hist_gain_base = 128;
int c_hist_gain[TONIX_CURVE_POINTS] = {
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
// A bit mask tested by TONIX_TRACE: 0 prints nothing, 5 turns on the lines of bits 0 and 2.
unsigned int tonix_printk = 0;
int ve_tonix_ponce = 1;
int ve_tonix_no_cross_start_bin = 1;
int ve_tonix_lgst_dst = 30;
int ve_tonix_lgst_ratio = 100;
int ve_tonix_adpalpha_hrate = 32;
int ve_tonix_adpalpha_lrate = 32;
int ve_tonix_almst_wht = 63;
int ve_tonix_slow_end = 2;
int force_tonix_alg_en = 0;
int clahe_method = 1;
int tonix_final_mvreflsh = 5;
int FBASE = 32;
int ve_hist_cur_gain_precise = 8;
int ve_hist_cur_gain = 8;
int NORM = 10;
int scn_chg_th = 48;
int step_Th = 1;
int IIR_step_mux = 1;
bool BLE_en = true;
bool print_en_3 = false;
bool print_en_2 = false;
bool print_en = false;
bool menu_chg_en = false;
int single_bin_method = 1;
int single_bin_bw = 2;
}

static_assert(sizeof(s_hist_gain) / sizeof(s_hist_gain[0]) == TONIX_CURVE_POINTS);
static_assert(sizeof(c_hist_gain) / sizeof(c_hist_gain[0]) == TONIX_CURVE_POINTS);

// ---- integer arrays: comma-separated text, up to the array's length ---------------------------

namespace {

// Describes one array parameter to the handlers below. It points at storage owned elsewhere, and
// max must not exceed TONIX_CURVE_POINTS, the size of the parse buffer in array_set.
struct int_array_param {
  int* elems;
  unsigned int* num;  // elements set by the last store
  unsigned int max;
};

// Room for 23 characters and the terminator; longer elements are refused rather than cut.
constexpr size_t array_token_max = 24;

// All values are parsed before any is stored, so bad text changes nothing.
int array_set(const char* val, const struct kernel_param* kp) {
  // Takes text such as "120,0x90", which sets the first two elements to 120 and 144 and the count
  // to 2.
  const int_array_param* arr = static_cast<const int_array_param*>(kp->arg);
  // The check on max keeps the writes to parsed inside its bounds.
  if (val == nullptr || arr == nullptr || arr->max > TONIX_CURVE_POINTS) return -EINVAL;
  int parsed[TONIX_CURVE_POINTS];
  unsigned int count = 0;
  const size_t len = strnlen(val, PARAM_TEXT_MAX);
  // Rejects empty text, and text with no terminator within PARAM_TEXT_MAX bytes.
  if (len == 0 || len >= PARAM_TEXT_MAX) return -EINVAL;
  size_t pos = 0;
  // One pass per element. An empty element, as in "1,,2" or after a trailing comma, reaches
  // kstrtoint as an empty string and fails the whole store.
  for (;;) {
    char token[array_token_max];
    size_t n = 0;
    while (pos < len && val[pos] != ',') {
      // Keeps one byte free for the terminator written after the loop.
      if (n + 1 >= sizeof token) return -EINVAL;
      token[n++] = val[pos++];
    }
    token[n] = '\0';
    // Tested before the value is stored, so one element too many is an error and not a write past
    // the end.
    if (count >= arr->max) return -EINVAL;
    int v = 0;
    // Base 0 takes the base from the prefix: "0x10" is 16, "010" is 8 and "10" is 10. A newline at
    // the end, as echo adds, is accepted.
    int rv = kstrtoint(token, 0, &v);
    if (rv < 0) return rv;
    parsed[count++] = v;
    // Leaves before the comma step when the text is used up; a comma here means another element
    // must follow.
    if (pos >= len) break;
    ++pos;  // the comma
  }
  // Reached only when every element has parsed. The elements are copied one at a time, so code
  // reading the array meanwhile can see a mix of old and new values.
  for (unsigned int i = 0; i < count; ++i) arr->elems[i] = parsed[i];
  *arr->num = count;
  return 0;
}

// Writes the elements as comma-separated text without a newline and returns its length. After a
// short store it lists only the values given then, though the later elements still hold theirs.
int array_get(char* buffer, const struct kernel_param* kp) {
  const int_array_param* arr = static_cast<const int_array_param*>(kp->arg);
  const unsigned int count = min(*arr->num, arr->max);
  int off = 0;
  // scnprintf returns the characters really written, so off stays below PARAM_TEXT_MAX; once the
  // buffer is full, further elements add nothing.
  for (unsigned int i = 0; i < count; ++i)
    off += scnprintf(buffer + off, PARAM_TEXT_MAX - static_cast<size_t>(off), i == 0 ? "%d" : ",%d",
                     arr->elems[i]);
  return off;
}

// Filled by position: the store handler first, then the read handler.
const struct kernel_param_ops param_ops_int_array = {array_set, array_get};

// Starts at full length, so a read before any store shows all the defaults.
unsigned int s_hist_gain_num = TONIX_CURVE_POINTS;
unsigned int c_hist_gain_num = TONIX_CURVE_POINTS;
const int_array_param s_hist_gain_arr = {s_hist_gain, &s_hist_gain_num, TONIX_CURVE_POINTS};
const int_array_param c_hist_gain_arr = {c_hist_gain, &c_hist_gain_num, TONIX_CURVE_POINTS};

}  // namespace

// Needs an int_array_param called name_arr in scope, and places the entry in the tvpq_param table
// with the array handlers instead of the single-value ones.
#define contrax_param_array(name)                                                    \
  static const struct kernel_param tvpq_param_##name TVPQ_TABLE_ENTRY("tvpq_param") = { \
      #name, &param_ops_int_array, CONTRAX_PERM, (void*)&name##_arr}

module_param(s_hist_gain_base, int, CONTRAX_PERM);
MODULE_PARM_DESC(s_hist_gain_base, "s_hist_gain_base");
// The entry points at s_hist_gain_arr, so a store changes both the array and its element count.
contrax_param_array(s_hist_gain);
MODULE_PARM_DESC(s_hist_gain, "s_hist_gain");
module_param(c_hist_gain_base, int, CONTRAX_PERM);
MODULE_PARM_DESC(c_hist_gain_base, "c_hist_gain_base");
contrax_param_array(c_hist_gain);
MODULE_PARM_DESC(c_hist_gain, "c_hist_gain");
// Unsigned, so that all 32 mask bits can be set, including bit 31.
module_param(tonix_printk, uint, CONTRAX_PERM);
MODULE_PARM_DESC(tonix_printk, "tonix_printk");
module_param(ve_tonix_ponce, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_ponce, "ve_tonix_ponce");
module_param(ve_tonix_no_cross_start_bin, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_no_cross_start_bin, "tonix: when no cross point found, use it as start bin, range 0~3");
module_param(ve_tonix_lgst_dst, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_lgst_dst, "tonix: two maximum bins' distance");
module_param(ve_tonix_lgst_ratio, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_lgst_ratio, "tonix: define it ratio to larget bin num for th to 2nd bin");
module_param(ve_tonix_adpalpha_hrate, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_adpalpha_hrate, "ve_tonix_adpalpha_hrate");
module_param(ve_tonix_adpalpha_lrate, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_adpalpha_lrate, "ve_tonix_adpalpha_lrate");
module_param(ve_tonix_almst_wht, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_almst_wht, "define the white scence");
module_param(ve_tonix_slow_end, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_tonix_slow_end, "ve_tonix_slow_end");
module_param(force_tonix_alg_en, int, CONTRAX_PERM);
MODULE_PARM_DESC(force_tonix_alg_en, "force_tonix_alg_en");
module_param(clahe_method, int, CONTRAX_PERM);
MODULE_PARM_DESC(clahe_method, "clahe_method");
module_param(tonix_final_mvreflsh, int, CONTRAX_PERM);
MODULE_PARM_DESC(tonix_final_mvreflsh, "tonix_final_mvreflsh");
module_param(FBASE, int, CONTRAX_PERM);
MODULE_PARM_DESC(FBASE, "FBASE");
module_param(ve_hist_cur_gain_precise, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_hist_cur_gain_precise, "ve_hist_cur_gain_precise");
module_param(ve_hist_cur_gain, int, CONTRAX_PERM);
MODULE_PARM_DESC(ve_hist_cur_gain, "ve_hist_cur_gain");
module_param(NORM, int, CONTRAX_PERM);
MODULE_PARM_DESC(NORM, "NORM");
module_param(scn_chg_th, int, CONTRAX_PERM);
MODULE_PARM_DESC(scn_chg_th, "scn_chg_th");
module_param(step_Th, int, CONTRAX_PERM);
MODULE_PARM_DESC(step_Th, "step_Th");
module_param(IIR_step_mux, int, CONTRAX_PERM);
MODULE_PARM_DESC(IIR_step_mux, "IIR_step_mux");
module_param(BLE_en, bool, CONTRAX_PERM);
MODULE_PARM_DESC(BLE_en, "BLE_en");
module_param(print_en_3, bool, CONTRAX_PERM);
MODULE_PARM_DESC(print_en_3, "print_en_3");
module_param(print_en_2, bool, CONTRAX_PERM);
MODULE_PARM_DESC(print_en_2, "print_en_2");
module_param(print_en, bool, CONTRAX_PERM);
MODULE_PARM_DESC(print_en, "print_en");
module_param(menu_chg_en, bool, CONTRAX_PERM);
MODULE_PARM_DESC(menu_chg_en, "menu_chg_en");
module_param(single_bin_method, int, CONTRAX_PERM);
MODULE_PARM_DESC(single_bin_method, "single_bin_method");
module_param(single_bin_bw, int, CONTRAX_PERM);
MODULE_PARM_DESC(single_bin_bw, "single_bin_bw");
