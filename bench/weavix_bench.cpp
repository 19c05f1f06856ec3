// Cost of one weavix frame on the host stand-in: both sites, three steps each, with full-size
// statistics buffers (about 160 kB copied at the output site).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <cvx_media_host/di_host.h>
#include <kernel_host/kernel_host.h>

namespace {

kernel_host::module* load_weavix() {
  cvx_host::di_host_reset();
  int result = 0;
  std::string error;
  kernel_host::module* m =
      kernel_host::module_load(std::string(TVPQ_MODULE_DIR) + "/weavix.so", &result, &error);
  if (m == nullptr || cvx_host::di_table() == nullptr) {
    std::fprintf(stderr, "weavix: load failed (%d) %s\n", result, error.c_str());
    std::exit(1);
  }
  kernel_host::log_set_sink(nullptr);
  return m;
}

// A 1080i frame with every statistics word filled, the vertical histogram fully valid.
void fill(cvx_host::di_frame& f) {
  uint32_t x = 0x12345678u;
  for (cvx_host::di_buffer b : {cvx_host::di_buffer::dae, cvx_host::di_buffer::me, cvx_host::di_buffer::inp,
                                cvx_host::di_buffer::dpe, cvx_host::di_buffer::dblk_h, cvx_host::di_buffer::dblk_v})
    for (uint32_t& w : f.words(b)) {
      x = x * 1664525u + 1013904223u;
      w = x;
    }
  f.dae.nr_xsize = 1920;
  f.dae.nr_ysize = 540;
  f.dae.me_xsize = 960;
  f.dae.me_ysize = 540;
  f.dae.format_flags = 0x8080;
  f.dpe.format_flags = 0x8080;
}

void BM_weavix_frame(benchmark::State& state) {
  kernel_host::module* m = load_weavix();
  const di_func_table* t = cvx_host::di_table();
  reg_ops* ops = &cvx_host::di_reg_ops();
  cvx_host::di_frame f(0, 0);
  fill(f);
  cvx_host::di_reg_preset(0xd605, 7u << 16);
  t->dae_hw_init(&f.dae, ops);
  uint32_t slot = 0;
  for (auto _ : state) {
    f.set_slot(0, slot);
    slot = (slot + 1) % DI_BUF_SLOTS;
    t->dae_read(&f.dae, ops);
    t->dae_calc(&f.dae, ops);
    t->dae_write(&f.dae, ops);
    t->dpe_read(&f.dpe, ops);
    t->dpe_calc(&f.dpe);
    t->dpe_write(&f.dpe, ops);
    state.PauseTiming();
    cvx_host::di_reg_logs_clear();
    state.ResumeTiming();
  }
  kernel_host::module_unload(m);
}
BENCHMARK(BM_weavix_frame);

}  // namespace

BENCHMARK_MAIN();
