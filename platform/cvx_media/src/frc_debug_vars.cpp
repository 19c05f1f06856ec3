// Host debug variables read by the frame-rate-conversion module, and the reset of the whole
// host side to its start-up state.
#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

extern "C" {
unsigned int frc_dbg_en = 0;
unsigned int frc_module_log_level = 0;
const char* frc_module_name = "frc";
}

namespace cvx_host {

void frc_debug_reset() {
  frc_dbg_en = 0;
  frc_module_log_level = 0;
  frc_module_name = "frc";
}

void frc_host_reset() {
  frc_record_reset();
  regs_reset();
  frc_debug_reset();
  frc_db_reset();
}

}  // namespace cvx_host
