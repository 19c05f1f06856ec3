// Host register-override tables. At start-up each holds only an end entry whose disable flag
// is 1, so the module's own values stand until a tuning tool fills the table.
#include <cstring>

#include <cvx_media/frc.h>
#include <cvx_media_host/frc_host.h>

extern "C" {
struct db_override_entry di_db_dm[FRC_DB_ENTRY_MAX] = {{FRC_DB_END_REG, 0, 0, {0, 0}, 1}};
struct db_override_entry di_db_dct[FRC_DB_ENTRY_MAX] = {{FRC_DB_END_REG, 0, 0, {0, 0}, 1}};
}

namespace cvx_host {

void frc_db_reset() {
  for (db_override_entry* table : {di_db_dm, di_db_dct}) {
    std::memset(table, 0, sizeof(db_override_entry) * FRC_DB_ENTRY_MAX);
    table[0] = {FRC_DB_END_REG, 0, 0, {0, 0}, 1};
  }
}

}  // namespace cvx_host
