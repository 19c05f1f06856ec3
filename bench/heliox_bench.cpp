// Per-frame cost of heliox's HDR10 callback, on the host stand-in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <cvx_media_host/tmo_host.h>
#include <kernel_host/kernel_host.h>

namespace {

kernel_host::module* load_heliox() {
  cvx_host::tmo_host_reset();
  int result = 0;
  std::string error;
  kernel_host::module* m =
      kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/heliox.so", &result, &error);
  if (m == nullptr) {
    std::fprintf(stderr, "heliox: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);
  return m;
}

// A 3840x2160 picture with a smooth luma spread and a highlight tail.
void fill_histogram() {
  auto& h = cvx_host::tmo_hdr_hist();
  uint32_t left = 3840u * 2160u;
  for (int i = 0; i < 128; ++i) {
    const uint32_t n = i < 100 ? 70000u + 400u * static_cast<uint32_t>(i % 17) : 20000u;
    h[i] = n < left ? n : left;
    left -= h[i];
  }
  h[40] += left;
}

// One HDR10 frame: statistics, special patterns, scene change and the temporal filter.
void BM_heliox_hdr10_frame(benchmark::State& state, int32_t model) {
  kernel_host::module* m = load_heliox();
  fill_histogram();
  cvx_host::tmo_param().tmo_model = model;
  cvx_host::tmo_param().tmo_sp_en = 0;
  for (auto _ : state) {
    cvx_host::tmo_run_frame(TMO_PROC_HDR10);
    benchmark::DoNotOptimize(cvx_host::tmo_out().ogain_lut[148]);
  }
  kernel_host::module_unload(m);
}
BENCHMARK_CAPTURE(BM_heliox_hdr10_frame, model, 1);
BENCHMARK_CAPTURE(BM_heliox_hdr10_frame, legacy, 0);

}  // namespace

BENCHMARK_MAIN();
