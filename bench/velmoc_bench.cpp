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

}  // namespace

BENCHMARK_MAIN();
