// Debug show and store of the tunable blocks, as text.
#pragma once
#include <cvx_media/frc.h>

extern "C" {
int frc_alg_dbg_show(struct frc_host_data* rec, int type, char* buf);
int frc_alg_dbg_stor(struct frc_host_data* rec, int type, const char* buf, int count);
}
