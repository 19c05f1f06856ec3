// Scenarios built into the simulator: each one walks a module through its life on the desk,
// printing what a firmware engineer checks first.
#include "builtin_scenarios.h"

namespace tvpq {

// Texts of the picture-quality scenarios (pq_commands.cpp).
extern const char contrax_scenario_text[];
extern const char huedial_scenario_text[];
// lumora (ldim_commands.cpp).
extern const char lumora_scenario_text[];
// The deinterlace scenario (di_commands.cpp).
extern const char weavix_scenario_text[];
extern const char heliox_scenario_text[];  // tmo_commands.cpp

namespace {

// Frame-rate-conversion control: load with a full-HD input, switch to a UHD input, MEMC
// levels, re-initialisation, a few frames, the fallback levels following the motion field's
// consistency, a tunable written and read back, unload.
const char velmoc_text[] = R"(# velmoc on a full-HD 60 Hz input, then a UHD input
echo == load: 1920x1080 input, alignment mode 0, ratio 1:1 ==
record in_hsize 1920
record in_vsize 1080
record align_mode 0
record chip_id 7
record frc_n 1
record frc_m 1
record out_hsize 3840
record out_vsize 2160
record dr_in 60
record dr_out 60
load velmoc
print record
print writes-summary
print slots
echo -- size-dependent registers
print reg 0x812d 0x812c 0xe400 0xe401 0xe302 0xe303 0x8c04 0x8c05
print reg 0x8134 0x8135 0xe819 0xe81a 0x811c 0xe406 0x8c07

echo == input configuration: 3840x2160 input, alignment mode 1 ==
record in_hsize 3840
record in_vsize 2160
record align_mode 1
call input_cfg
print writes-summary
echo -- size-dependent registers
print reg 0x812d 0x812c 0xe400 0xe401 0xe302 0xe303 0x8c04 0x8c05
print reg 0x8134 0x8135 0xe819 0xe81a 0x811c 0xe406 0x8c07

echo == MEMC level: low, mid, high, out of range ==
record memc_level 3
call memc_level
record memc_level 6
call memc_level
record memc_level 9
call memc_level
record memc_level 11
call memc_level

echo == re-initialisation ==
call reinit
print writes-summary
print record memc_level
print record dejudder_level_1
print record deblur_level
print record base_TC_level

echo == frames on the hardware's cadence decision (film detection: scenario velmoc-film32) ==
store 12 film_ctrl_en 0
echo == frames: video at 1:1 ==
reg 0xd020 1
frame-report on
fb-report on
frames 2
echo == frames: 3:2 film (mode 2) at 1:1, new frames at phases 0 and 2 of 5 ==
reg-frames 0x8117 0x200 0x201 0x202 0x203 0x204
reg-frames 0x8089 0 1 2 3 4
frames 5
echo == frames: 2:5 video, then 2:1 held at the largest step ==
reg-frames 0x8117 0
record frc_n 2
record frc_m 5
frames 2
record frc_n 2
record frc_m 1
frames 1
frame-report off
reg-frames 0x8117
reg-frames 0x8089
print writes-summary

echo == fallback levels: the motion field loses its consistency, then recovers ==
echo -- full-HD video at 1:1 on a small ME window (256 x 128), where the default TC thresholds apply unscaled
record in_hsize 1920
record in_vsize 1080
record align_mode 0
record frc_n 1
record frc_m 1
call input_cfg
reg 0xa10e 0x02d000ff
reg 0xa110 0x0168007f
echo -- the step-wise phase fallback is off by default: switch it on
store 11 new_phase_fb_en 1
echo -- a consistent motion field while the smoothed thresholds settle on the new window
frames 16
echo -- temporal consistency 200000 and 100000 bad-SAD blocks per frame
reg-frames 0xa76d 200000
reg-frames 0xa771 100000
frames 24
echo -- a consistent motion field again
reg-frames 0xa76d 0
reg-frames 0xa771 0
frames 24
fb-report off
reg-frames 0xa76d
reg-frames 0xa771

echo == global tunables ==
store 13 frm_delay_mode 3
show 13

echo == unload ==
unload velmoc
print slots
print record version
)";

// Film cadence on the desk: a 3:2 pull-down of input motion locks the cadence, then a cut to
// video makes it quit. The input trace prints mode and phase per frame, the report the
// output step and new-frame flag.
const char velmoc_film32_text[] = R"(# velmoc: 3:2 film cadence detection, then a cut to video
record in_hsize 1920
record in_vsize 1080
record align_mode 0
record frc_n 1
record frc_m 1
record out_hsize 1920
record out_vsize 1080
record dr_in 60
record dr_out 60
load velmoc
call input_cfg
echo -- the cadence step, not the bad-edit count
store 12 badedit_all_en 0
echo -- the firmware's cadence decision drives the new-frame flag
reg 0x8117 0x10000
reg 0xd020 1
echo == 3:2 pull-down: new pictures at phases 0 and 3 of 5 ==
reg-frames 0x8d1e 1000000 0 0 1000000 0
reg-frames 0x8089 0 0 0 1 1
dbg frc_dbg_en 242
frame-report on
frames 30
echo == cut to video: every frame new ==
reg-frames 0x8d1e 1000000
reg-frames 0x8089 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0 1
frames 24
frame-report off
dbg frc_dbg_en 0
reg-frames 0x8d1e
reg-frames 0x8089
unload velmoc
)";

const builtin_scenario all[] = {
    {"velmoc", "frame-rate conversion: load, input formats, MEMC levels, re-init, frames, unload", velmoc_text},
    {"velmoc-film32", "film cadence: a 3:2 pull-down locks, phases and output step, then a cut to video", velmoc_film32_text},
    {"contrax", "luma curve on flat, dark and one-level pictures, black/white adjustment, detail score", contrax_scenario_text},
    {"huedial", "colour tune: sector gains on single colours and a lattice", huedial_scenario_text},
    {"lumora", "local dimming: binding, start-up, spatial stages of a bright window, disable", lumora_scenario_text},
    {"weavix", "deinterlace and noise reduction: load, hardware initialisation, tunables, frames in flight, unload",
     weavix_scenario_text},
    {"heliox", "HDR10 tone mapping: first-frame table, temporal filter, scene cut, debug text, gain tables as CSV", heliox_scenario_text},
};

}  // namespace

std::span<const builtin_scenario> builtin_scenarios() { return all; }

const builtin_scenario* find_builtin(const std::string& name) {
  for (const builtin_scenario& b : all)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace tvpq
