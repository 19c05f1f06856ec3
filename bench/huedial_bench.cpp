// Cost of huedial's colour tune over a 17 x 17 x 17 lattice, on the host stand-in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cvx_media_host/pq_host.h>
#include <kernel_host/kernel_host.h>

namespace {

// Loads the module and builds the lattice and gains once, then times only the tune call, which
// runs over the same buffers in each iteration.
void BM_huedial_color_tune_17(benchmark::State& state) {
  cvx_host::pq_host_reset();
  int result = 0;
  std::string error;
  kernel_host::module* m =
      kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/huedial.so", &result, &error);
  if (m == nullptr) {
    std::fprintf(stderr, "huedial: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);

  const int n = 17;
  std::vector<int32_t> in(static_cast<size_t>(n * n * n * 3)), out(in.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const size_t idx = static_cast<size_t>(i * n * n + j * n + k) * 3;
        // Steps of 64 reach 1024 at index 16, one above the 10-bit top, so the last lattice point
        // is clamped to 1023.
        in[idx] = std::min(i * 64, 1023);
        in[idx + 1] = std::min(j * 64, 1023);
        in[idx + 2] = std::min(k * 64, 1023);
      }
  // Every sector with gains of its own.
  std::vector<int32_t> param(CT_PARAM_WORDS);
  // Word 0 keeps the zero from the vector's construction. The rest spread over -100..100: w = 1
  // gives 37 - 100 = -63, w = 6 gives 222 % 201 - 100 = -79.
  for (int w = 1; w < CT_PARAM_WORDS; ++w) param[static_cast<size_t>(w)] = (w * 37) % 201 - 100;
  ct_tune_fn tune = cvx_host::ct_table().ct_cb;
  for (auto _ : state) {
    tune(param.data(), in.data(), out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts lattice points, 4913 per call, so the reported rate is points per second.
  state.SetItemsProcessed(state.iterations() * n * n * n);
  kernel_host::module_unload(m);
}
BENCHMARK(BM_huedial_color_tune_17);

}  // namespace

BENCHMARK_MAIN();
