// Deblocking block-size and boundary detection: tunables and detector state.
#include <kernel/string.h>

#include "debug_param.h"
#include "weavix.h"

extern "C" {

void deblock_core_param_init(struct deblock_core_param* db, int sizes_only) {
  if (db == nullptr || sizes_only) return;
  memset(db, 0, sizeof *db);
  di_dbg_set_defaults(DI_DBG_DEBLOCK, db);
}

}  // extern "C"
