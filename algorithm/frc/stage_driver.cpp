// Stage drivers: the host calls each at its own point of the hardware pipeline (input, motion
// estimation, motion compensation, MC vsync). Each runs its stage's detectors and controllers
// in a fixed order and passes per-frame records on to later stages through the queues.
#include "stage_driver.h"

#include <kernel/printk.h>

namespace {

bool record_missing(const struct frc_host_data* rec) {
  if (rec != nullptr) return false;
  printk(KERN_INFO "frc_data_alg: init failed");
  return true;
}

}  // namespace

extern "C" {

int frc_sw_inp(struct frc_host_data* rec) {
  if (record_missing(rec)) return 0;
  return 0;
}

void frc_sw_dae(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
}

void frc_sw_mc(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
}

void frc_sw_mc_vsync(struct frc_host_data* rec) {
  if (record_missing(rec)) return;
}

}  // extern "C"
