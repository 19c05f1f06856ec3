// The frequency-meter detail score: two counter banks of picture detail turned into a 0..100
// score for the picture size in use.
#pragma once
#include <cstdint>

#include <cvx_media/pq.h>

extern "C" {
extern struct fmeter_drv_param* p_fmeter_drv_param;
void fmeter_cal_score(uint32_t width, uint32_t height);
// The score of one bank's counters c0..c2 (c0 the finest detail).
int32_t fmeter_bank_score(const uint32_t* c);
}
