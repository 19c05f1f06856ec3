// Cost of one lumora vsync (module computing the zone levels) for a realistic grid of each
// chip type, on the host stand-in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cvx_media_host/ldim_host.h>
#include <kernel_host/kernel_host.h>

namespace {

// Resets the host for the given chip and grid, loads the module and hands it back bound, with its
// zone statistics set. The caller must unload it; a failed load or bind ends the process.
kernel_host::module* start_lumora(uint8_t chip, uint8_t rows, uint8_t cols) {
  cvx_host::ldim_host_reset(chip, rows, cols);
  cvx_host::ldim_regs_reset();
  int result = 0;
  std::string error;
  kernel_host::module* m = kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/lumora.so", &result, &error);
  if (m == nullptr) {
    std::fprintf(stderr, "lumora: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);
  ldc_fw_record& rec = cvx_host::ldim_record();
  rec.ready = 1;
  kernel_host::jiffies_advance(1);
  // The check comes after ready is set and the clock has moved one jiffy, so a bind that waits for
  // either has had its chance.
  if (rec.installed != 1) {
    std::fprintf(stderr, "lumora: not bound\n");
    std::exit(1);
  }
  cvx_host::ldim_vsync(5);
  cvx_host::ldim_conf().fw_sel = 1;
  // A bright window on a dark field, with some texture.
  std::vector<ldc_zone_stat> zones(static_cast<std::size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Strict bounds keep the window inside the quarter lines: an 8 x 16 grid is bright in rows 3
      // to 5 and columns 5 to 11.
      const bool bright = r > rows / 4 && r < 3 * rows / 4 && c > cols / 4 && c < 3 * cols / 4;
      // Bright zones lie between 2500 and 2500 + 13 * 39 = 3007, dark ones between 60 and 109.
      const uint32_t a = bright ? 2500u + 13u * ((r * 7 + c) % 40) : 60u + (r + c) % 50;
      zones[static_cast<std::size_t>(r) * cols + c] = {a, a + 300, a + 600 > 4032 ? 4032 : a + 600, a / 2};
    }
  cvx_host::ldim_set_zone_stats(zones);
  cvx_host::ldim_stats().glb_apl = 700;
  return m;
}

void BM_lumora_vsync(benchmark::State& state) {
  const uint8_t chip = static_cast<uint8_t>(state.range(0));
  const uint8_t rows = static_cast<uint8_t>(state.range(1));
  const uint8_t cols = static_cast<uint8_t>(state.range(2));
  kernel_host::module* m = start_lumora(chip, rows, cols);
  ldc_fw_record& rec = cvx_host::ldim_record();
  for (auto _ : state) {
    rec.vsync_cb(&rec);
    benchmark::DoNotOptimize(rec.bl_matrix);
  }
  state.counters["zones"] = static_cast<double>(rows) * cols;
  kernel_host::module_unload(m);
  // Drops this run's messages so they do not pile up across the grids.
  kernel_host::log_clear();
}
// chip type, rows, columns
BENCHMARK(BM_lumora_vsync)
    ->Args({0, 8, 16})
    ->Args({1, 16, 24})
    ->Args({2, 40, 72})
    ->Args({3, 24, 32})
    ->Args({4, 60, 96});

}  // namespace

BENCHMARK_MAIN();
