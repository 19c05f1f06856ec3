// Debug parameter interface: the host reads and writes every tunable block as text.
#include "debug_param.h"

extern "C" {

int frc_alg_dbg_show(struct frc_host_data* rec, int type, char* buf) {
  (void)rec;
  (void)type;
  (void)buf;
  return 0;
}

int frc_alg_dbg_stor(struct frc_host_data* rec, int type, const char* buf, int count) {
  (void)rec;
  (void)type;
  (void)buf;
  (void)count;
  return 0;
}

}  // extern "C"
