// Module shell of the HDR tone mapper. The HDR core's gain tables are recomputed for every
// frame by the host media driver calling in here; this file binds to the host record at load
// and routes each frame to the mapping of its process type.
#include <kernel/kernel.h>

#include "hdr10_tmo.h"
#include "heliox_imp.h"
#include "tmo_debug.h"
#include "tmo_mappings.h"
#include "tmo_regs.h"

extern "C" {

#define TMO_HW_DEFAULT(show, write, def) (def),
uint32_t _hw_regs[TMO_HW_REG_COUNT] = {TMO_HW_REG_LIST(TMO_HW_DEFAULT)};
#undef TMO_HW_DEFAULT

#define TMO_FW_DEFAULT(name, def, access) (def),
int32_t tmo_fw_regs[TMO_FW_REG_COUNT] = {TMO_FW_REG_LIST(TMO_FW_DEFAULT)};
#undef TMO_FW_DEFAULT

int32_t update_parm = 0;
struct tmo_frame_stats* tmo_obj = nullptr;

}  // extern "C"

namespace {

void mirror_hw_regs(tmo_fw_host* host) {
  if (host->hw_regs_buf != nullptr) memcpy(host->hw_regs_buf, _hw_regs, TMO_HW_REGS_BUF_SIZE);
}

void clear_slots(tmo_fw_host* host) {
  host->tmo_frame_cb = nullptr;
  host->tmo_dbg_store_cb = nullptr;
  host->tmo_dbg_show_cb = nullptr;
}

void hdr10_frame(tmo_gain_luts* out, tmo_host_param* param, const uint32_t* hdr_hist,
                 const uint16_t* vpp_hist) {
  tmo_fw_host* host = tmo_fw_param_get();
  if (host == nullptr) {
    printk("heliox: insmod failed");
    return;
  }
  if (update_parm != 0) {
    mirror_hw_regs(host);
    update_parm = 0;
  }
  if (param == nullptr) return;
  // Without both histograms or a table to write there is nothing this frame can decide.
  if (out == nullptr || hdr_hist == nullptr || vpp_hist == nullptr) {
    printk("heliox: %s: no %s, frame skipped", __func__,
           out == nullptr ? "gain table" : hdr_hist == nullptr ? "hdr histogram" : "vpp histogram");
    return;
  }
  if (tmo_obj == nullptr) return;
  hdr10_tmo_gen(out, param, tmo_fw_regs, hdr_hist, vpp_hist, tmo_obj);
}

}  // namespace

extern "C" {

void hdr_tmo_alg_imp(struct tmo_gain_luts* out, struct tmo_host_param* param,
                     struct sbtm_host_param* sbtm, uint32_t* hdr_hist, uint16_t* vpp_hist,
                     uint32_t proc_type) {
  const uint32_t type = proc_type & 0xffffu;
  if ((type == TMO_PROC_SDR2HDR || type == TMO_PROC_HDR2HDR) && out == nullptr) {
    printk("heliox: %s: no gain table, frame skipped", __func__);
    return;
  }
  if (type == TMO_PROC_HDR2HDR && sbtm == nullptr) {
    printk("heliox: %s: no sbtm parameters, frame skipped", __func__);
    return;
  }
  switch (type) {
    case TMO_PROC_HDR10:
      hdr10_frame(out, param, hdr_hist, vpp_hist);
      break;
    case TMO_PROC_SDR2HDR:
      hdr_sdr2hdr_tmo(out, param, hdr_hist);
      break;
    case TMO_PROC_HDR2HDR:
      hdr_hdr2hdr_sr_tmo(out, sbtm, hdr_hist);
      break;
    default:
      break;
  }
}

int heliox_driver_init(void) {
  tmo_fw_host* host = tmo_fw_param_get();
  if (host == nullptr) {
    printk("heliox: init failed");
    return -1;
  }
  mirror_hw_regs(host);
  host->tmo_frame_cb = hdr_tmo_alg_imp;
  host->tmo_dbg_store_cb = hdr_fw_tmo_dbg;
  host->tmo_dbg_show_cb = hdr_fw_dbg_show;

  tmo_obj = static_cast<tmo_frame_stats*>(vmalloc(sizeof(tmo_frame_stats)));
  if (tmo_obj == nullptr) {
    printk("hdr_tmo_alg: tmo obj init failed");
    // The host must not call into a module that failed to load.
    clear_slots(host);
    return -1;
  }
  memset(tmo_obj, 0, sizeof(tmo_frame_stats));
  printk("heliox: %s insmod ok. v2.30_2026-04-27-2 14:19", __func__);
  return 0;
}

void heliox_driver_exit(void) {
  tmo_fw_host* host = tmo_fw_param_get();
  if (host != nullptr) clear_slots(host);
  vfree(tmo_obj);
  tmo_obj = nullptr;
  printk("heliox: %s ok", __func__);
}

}  // extern "C"

module_init(heliox_driver_init);
module_exit(heliox_driver_exit);
MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("CVX hdr10_tmo algorithm");
MODULE_SOFTDEP("pre: cvx_media");
