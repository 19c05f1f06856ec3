// Debug text nodes of the host (attributes, memory map, registers, register list, debug
// commands, extra parameters) and the test patterns that replace the zone algorithm.
// Not built yet: every node answers nothing.
#include "lumora.h"

extern "C" {
int ldc_fw_debug_show(struct ldc_fw_record*, int, char*) { return 0; }
int ldc_fw_debug_store(struct ldc_fw_record* fw, int, const char* buf, int count) {
  if (fw == nullptr || buf == nullptr) return -EINVAL;
  return count;
}
void ldc_test_pattern(struct ldc_fw_record*) {}
}
