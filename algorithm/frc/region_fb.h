// Region fallback: a fallback level per region of the picture, on the fine grid that the MC
// region registers take.
#pragma once
#include <cstdint>

#include "frc_alg_data.h"

extern "C" {
// Spreads one level (limited to fallback_level_max) over glb_fb_level and every used cell.
void me_glb_rgn_fb_level(uint32_t level);
}
