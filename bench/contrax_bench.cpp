// Per-frame cost of contrax's luma-curve callback, on the host stand-in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <cvx_media_host/pq_host.h>
#include <kernel_host/kernel_host.h>

namespace {

kernel_host::module* load_contrax() {
  cvx_host::pq_host_reset();
  int result = 0;
  std::string error;
  kernel_host::module* m =
      kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/contrax.so", &result, &error);
  if (m == nullptr) {
    std::fprintf(stderr, "contrax: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);
  return m;
}

// One 4K frame: change check, then the whole pipeline from the 64-bin histogram to both
// curves. The histogram alternates between two pictures of the same scene, so the filters run.
void BM_contrax_luma_frame(benchmark::State& state) {
  kernel_host::module* m = load_contrax();
  tonix_drv_param& rec = cvx_host::tonix_record();
  rec.param_for_tonix[0] = 1;
  const uint32_t total = 3840u * 2160u;
  int frame = 0;
  for (auto _ : state) {
    int32_t* h = rec.tonix_input->pre_0_gamma;
    for (int i = 0; i < 64; ++i) h[i] = static_cast<int32_t>(total / 64) + ((i + frame) % 2 ? 500 : -500);
    rec.tonix_input->ve_tonix_luma_sum = total * 64u + static_cast<uint32_t>(frame % 2);
    rec.tonix_refresh_cb();
    rec.tonix_main_cb(total);
    benchmark::DoNotOptimize(rec.tonix_output->ve_tonix_tgt_10b[32]);
    ++frame;
  }
  kernel_host::module_unload(m);
}
BENCHMARK(BM_contrax_luma_frame);

void BM_contrax_fmeter_score(benchmark::State& state) {
  kernel_host::module* m = load_contrax();
  uint32_t* c = cvx_host::fmeter_counters();
  c[0] = 2000;
  c[1] = 90000;
  c[2] = 800000;
  for (auto _ : state) {
    cvx_host::fmeter_record().fmeter_score_cb(1920, 1080);
    benchmark::DoNotOptimize(cvx_host::fmeter_record().fmeter_score0);
  }
  kernel_host::module_unload(m);
}
BENCHMARK(BM_contrax_fmeter_score);

}  // namespace

BENCHMARK_MAIN();
