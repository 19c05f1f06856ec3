// LED driver current boost with power protection, and the global-gain compensation table.
// Not built yet.
#include "lumora.h"

extern "C" {
void extern_boost_handle(struct ldc_fw_record*) {}
void cmptb_handle(struct ldc_fw_record*) {}
}
