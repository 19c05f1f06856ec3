// The host records of the luma-curve, local-contrast, frequency-meter and colour-tune modules,
// and the host-owned variables they point at.
#include <cstring>

#include <cvx_media/pq.h>
#include <cvx_media_host/pq_host.h>

namespace {

// Owns four module records and the variables they point at, all in static storage, so the
// addresses handed out stay valid for the whole run. The C getters return a record, or null while
// its missing flag is set. Each reset zeroes its record, puts default values in the variables,
// links the pointers again and clears the flag. A static object at the end runs every reset once
// during start-up, so the records are linked before main begins.
tonix_drv_param tonix_rec;
uint8_t tonix_enable_byte;
bool tonix_missing = false;

lc_drv_param lc_rec;
// Backs every pointer that lc_record_reset stores in lc_rec, arrays and single values alike.
cvx_host::lc_host_vars lc_host;
bool lc_missing = false;

fmeter_drv_param fmeter_rec;
uint32_t fmeter_cnt_words[FMETER_CNT_WORDS];
int32_t fmeter_level;
bool fmeter_missing = false;

ct_func_table ct_rec;
bool ct_missing = false;

}  // namespace

extern "C" {
// The flag hides the record without changing it, so clearing the flag brings back the same
// contents.
struct tonix_drv_param* tonix_drv_param_get(void) { return tonix_missing ? nullptr : &tonix_rec; }
struct lc_drv_param* lc_drv_param_get(void) { return lc_missing ? nullptr : &lc_rec; }
struct fmeter_drv_param* fmeter_drv_param_get(void) { return fmeter_missing ? nullptr : &fmeter_rec; }
struct ct_func_table* get_ct_func(void) { return ct_missing ? nullptr : &ct_rec; }
}

namespace cvx_host {

tonix_drv_param& tonix_record() { return tonix_rec; }
uint8_t& tonix_enable() { return tonix_enable_byte; }

void tonix_record_reset() {
  std::memset(&tonix_rec, 0, sizeof tonix_rec);
  // The byte lives outside the record, so the memset above does not reach it and it needs its own
  // default.
  tonix_enable_byte = 1;
  tonix_rec.tonix_enable_ptr = &tonix_enable_byte;
  tonix_missing = false;
}

// Affects the C getter alone; tonix_record still reaches the record.
void tonix_record_set_missing(bool missing) { tonix_missing = missing; }

lc_drv_param& lc_record() { return lc_rec; }
lc_host_vars& lc_vars() { return lc_host; }

void lc_record_reset() {
  // Runs before the defaults below, so a variable not named there, such as osd_blk_margin or
  // dbg_level, starts at 0.
  std::memset(&lc_host, 0, sizeof lc_host);
  // The host's start-up tuning: a gentle filter, bands off until the host names their rows.
  lc_host.iir_shift = 4;
  lc_host.osd_below_row_st = -1;
  lc_host.osd_below_row_ed = -1;
  lc_host.osd_above_row_st = -1;
  lc_host.osd_above_row_ed = -1;
  lc_host.osd_hold_sec = 1;
  lc_host.scene_th = 64;
  lc_host.alpha_normal = 8;
  lc_host.alpha_osd = 2;
  lc_host.osd_bin_th = 900;
  lc_host.enable = 1;

  // Wipes the pointers along with whatever else the record held, so each one must be stored again
  // below; a pointer field added to the record stays null until it gets a line here.
  std::memset(&lc_rec, 0, sizeof lc_rec);
  // curve, prev_curve, iir_acc and tune are passed without an ampersand; the single variables are
  // passed by address.
  lc_rec.lc_curve_buf = lc_host.curve;
  lc_rec.lc_prev_curve_buf = lc_host.prev_curve;
  lc_rec.lc_iir_shift = &lc_host.iir_shift;
  lc_rec.lc_osd_below_row_st = &lc_host.osd_below_row_st;
  lc_rec.lc_osd_below_row_ed = &lc_host.osd_below_row_ed;
  lc_rec.lc_osd_above_row_st = &lc_host.osd_above_row_st;
  lc_rec.lc_osd_above_row_ed = &lc_host.osd_above_row_ed;
  lc_rec.lc_osd_blk_margin = &lc_host.osd_blk_margin;
  lc_rec.lc_osd_hold_en = &lc_host.osd_hold_en;
  lc_rec.lc_osd_hold_sec = &lc_host.osd_hold_sec;
  lc_rec.lc_scene_th = &lc_host.scene_th;
  lc_rec.lc_alpha_normal = &lc_host.alpha_normal;
  lc_rec.lc_alpha_osd = &lc_host.alpha_osd;
  lc_rec.lc_osd_bin_th = &lc_host.osd_bin_th;
  lc_rec.lc_dbg_level = &lc_host.dbg_level;
  lc_rec.lc_dbg_log = &lc_host.dbg_log;
  lc_rec.lc_dbg_pos_en = &lc_host.dbg_pos_en;
  lc_rec.lc_dbg_col = &lc_host.dbg_col;
  lc_rec.lc_dbg_row = &lc_host.dbg_row;
  lc_rec.lc_enable_ptr = &lc_host.enable;
  lc_rec.lc_iir_acc = lc_host.iir_acc;
  lc_rec.lc_tune = lc_host.tune;
  lc_missing = false;
}

void lc_record_set_missing(bool missing) { lc_missing = missing; }

fmeter_drv_param& fmeter_record() { return fmeter_rec; }
// The pointer carries no length; FMETER_CNT_WORDS words lie behind it.
uint32_t* fmeter_counters() { return fmeter_cnt_words; }
int32_t& fmeter_dbg_level() { return fmeter_level; }

void fmeter_record_reset() {
  std::memset(&fmeter_rec, 0, sizeof fmeter_rec);
  // The counters and the level sit outside the record, so they are cleared separately before being
  // linked again.
  std::memset(fmeter_cnt_words, 0, sizeof fmeter_cnt_words);
  fmeter_level = 0;
  fmeter_rec.fmeter_cnt = fmeter_cnt_words;
  fmeter_rec.fmeter_dbg_level = &fmeter_level;
  fmeter_missing = false;
}

void fmeter_record_set_missing(bool missing) { fmeter_missing = missing; }

ct_func_table& ct_table() { return ct_rec; }

// This reset links no host variables, so zeroing the table and clearing the flag is all it does.
void ct_table_reset() {
  std::memset(&ct_rec, 0, sizeof ct_rec);
  ct_missing = false;
}

void ct_table_set_missing(bool missing) { ct_missing = missing; }

// The four resets touch separate objects, so their order does not matter.
void pq_host_reset() {
  tonix_record_reset();
  lc_record_reset();
  fmeter_record_reset();
  ct_table_reset();
}

// Start-up state before anything resets it.
namespace {
// Runs after the objects above in this file are initialised. Static initialisers in other files
// may run earlier and would then see records whose pointers are still null.
struct startup {
  startup() { pq_host_reset(); }
} startup_state;
}  // namespace

}  // namespace cvx_host
