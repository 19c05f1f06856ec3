// The contrax module shell: binds the dynamic luma curve, the local-contrast filter and the
// frequency meter to their host records at load, and lets go of them at unload.
#include <kernel/kernel.h>

#include "contrax.h"
#include "fmeter.h"
#include "lc_curve.h"
#include "tonix.h"

#define CONTRAX_VERSION "v2026.01.27.1"

extern "C" {

// Without a host record nothing is bound and -1 is returned. The two callbacks are assigned last,
// after the tables and pointers they work with.
int tonix_alg_init(void) {
  tonix_drv_param* rec = tonix_drv_param_get();
  if (rec == nullptr) {
    pr_err("tonix_alg_init: init failed");
    return -1;
  }
  tonix_tables_bind();
  rec->tonix_output = &tonix_alg_output;
  rec->tonix_input = &tonix_alg_input;
  rec->tonix_dbg_rw = &tonix_dbg_rw;
  rec->tonix_dbg_ro = &tonix_dbg_ro;
  rec->param_for_tonix = param_for_tonix;
  rec->ble_whe_par = ble_whe_par;
  rec->tonix_dbg_print = &tonix_dbg_print;
  rec->tonix_main_cb = tonix_algorithm_main;
  rec->tonix_refresh_cb = tonix3_param_refrsh;
  return 0;
}

// After unload nothing in the record may point into the module any more.
int tonix_alg_exit(void) {
  tonix_drv_param* rec = tonix_drv_param_get();
  if (rec == nullptr) return 0;
  // The host's enable goes to 0 first and the callbacks are cleared before the data pointers, so
  // no callback is left in the record once its tables are gone.
  if (rec->tonix_enable_ptr != nullptr) *rec->tonix_enable_ptr = 0;
  rec->tonix_refresh_cb = nullptr;
  rec->tonix_main_cb = nullptr;
  rec->tonix_output = nullptr;
  rec->tonix_input = nullptr;
  rec->tonix_dbg_rw = nullptr;
  rec->tonix_dbg_ro = nullptr;
  rec->param_for_tonix = nullptr;
  rec->ble_whe_par = nullptr;
  rec->tonix_dbg_print = nullptr;
  return 0;
}

int lc_alg_init(void) {
  // The record is kept in the global, which lc_alg_exit uses instead of asking the host again;
  // after a failed init it is null and the exit does nothing.
  p_lc_drv_param = lc_drv_param_get();
  if (p_lc_drv_param == nullptr) {
    pr_err("lc_alg_init: init failed");
    return -1;
  }
  p_lc_drv_param->lc_nodes_patch_cb = lc_tune_nodes_patch;
  p_lc_drv_param->lc_curve_iir_cb = lc_fw_curve_iir;
  return 0;
}

int lc_alg_exit(void) {
  if (p_lc_drv_param != nullptr) {
    p_lc_drv_param->lc_nodes_patch_cb = nullptr;
    p_lc_drv_param->lc_curve_iir_cb = nullptr;
  }
  return 0;
}

int fmeter_alg_init(void) {
  // Also read by fmeter_cal_score, so it is set before the callback is handed out.
  p_fmeter_drv_param = fmeter_drv_param_get();
  if (p_fmeter_drv_param == nullptr) {
    pr_err("fmeter_alg_init: init failed");
    return -1;
  }
  p_fmeter_drv_param->fmeter_score_cb = fmeter_cal_score;
  return 0;
}

int fmeter_alg_exit(void) {
  if (p_fmeter_drv_param != nullptr) p_fmeter_drv_param->fmeter_score_cb = nullptr;
  return 0;
}

}  // extern "C"

EXPORT_SYMBOL(tonix_alg_init);
EXPORT_SYMBOL(tonix_alg_exit);
EXPORT_SYMBOL(lc_alg_init);
EXPORT_SYMBOL(lc_alg_exit);
EXPORT_SYMBOL(fmeter_alg_init);
EXPORT_SYMBOL(fmeter_alg_exit);

// Returns 0 whatever the three inits report, so one absent host record still leaves the other
// parts bound.
static int cvx_tonix_alg_init(void) {
  pr_info("%s insmod ok. version = %s", __func__, CONTRAX_VERSION);
  tonix_alg_init();
  lc_alg_init();
  fmeter_alg_init();
  return 0;
}

// Works after a partial load too, since each exit checks its record for null.
static void cvx_tonix_alg_exit(void) {
  pr_info("%s ok.", __func__);
  tonix_alg_exit();
  lc_alg_exit();
  fmeter_alg_exit();
}

module_init(cvx_tonix_alg_init);
module_exit(cvx_tonix_alg_exit);

MODULE_DESCRIPTION("cvx tonix alg device driver");
// Makes modprobe load cvx_media first; a plain insmod does not follow this.
MODULE_SOFTDEP("pre: cvx_media");
MODULE_LICENSE("GPL");
