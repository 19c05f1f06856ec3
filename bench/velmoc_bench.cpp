// Per-call cost of velmoc's host callbacks, on the host stand-in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <cvx_media_host/frc_host.h>
#include <kernel_host/kernel_host.h>

namespace {

kernel_host::module* load_velmoc() {
  cvx_host::frc_host_reset();
  frc_host_data& rec = cvx_host::frc_record();
  rec.in_hsize = 3840;
  rec.in_vsize = 2160;
  rec.align_mode = 1;
  rec.frc_n = 2;
  rec.frc_m = 5;
  int result = 0;
  std::string error;
  kernel_host::module* m =
      kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/velmoc.so", &result, &error);
  if (m == nullptr) {
    std::fprintf(stderr, "velmoc: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);
  return m;
}

// A new input format: queue reset, size-dependent registers, window set-up.
void BM_velmoc_input_cfg(benchmark::State& state) {
  kernel_host::module* m = load_velmoc();
  frc_host_data& rec = cvx_host::frc_record();
  for (auto _ : state) {
    rec.input_cfg_cb(&rec);
    state.PauseTiming();
    cvx_host::reg_write_log_clear();
    kernel_host::log_clear();
    state.ResumeTiming();
  }
  kernel_host::module_unload(m);
}
BENCHMARK(BM_velmoc_input_cfg);

// One whole frame (input, ME, MC and MC vsync callbacks) on the built-in scenario's stream:
// a 1920 x 1080 input at 1:1 carrying 3:2 film, input ids cycling through five buffers.
void BM_velmoc_frame(benchmark::State& state) {
  kernel_host::module* m = load_velmoc();
  frc_host_data& rec = cvx_host::frc_record();
  rec.in_hsize = 1920;
  rec.in_vsize = 1080;
  rec.align_mode = 0;
  rec.frc_n = 1;
  rec.frc_m = 1;
  rec.input_cfg_cb(&rec);
  cvx_host::reg_poke(0xD020, 1);
  uint32_t phase = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    cvx_host::reg_poke(0x8117, 0x200u | phase);
    cvx_host::reg_poke(0x8089, phase);
    phase = phase == 4 ? 0 : phase + 1;
    rec.inp_frame_cb(&rec);
    rec.dae_frame_cb(&rec);
    rec.mc_frame_cb(&rec);
    rec.mc_vsync_cb(&rec);
    // The host's write log is the host's business; keep it small enough to stay in cache.
    if (++frames % 256 == 0) {
      state.PauseTiming();
      cvx_host::reg_write_log_clear();
      state.ResumeTiming();
    }
  }
  kernel_host::module_unload(m);
}
BENCHMARK(BM_velmoc_frame);

}  // namespace

BENCHMARK_MAIN();
