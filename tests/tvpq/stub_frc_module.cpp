// A small frame-rate-conversion module for the simulator's own tests: it installs every host
// callback and makes each one leave a trace (a log line, a register write or a record field)
// that a test can predict without knowing any real control algorithm.
#include <kernel/kernel.h>
#include <cvx_media/frc.h>

static int frames;
static int level = 3;
static int locked = 9;
module_param(level, int, 0644);
module_param(locked, int, 0444);

static int stub_input_cfg(struct frc_host_data* rec) {
  pr_info("stub: input_cfg %ux%u", static_cast<unsigned>(rec->in_hsize), static_cast<unsigned>(rec->in_vsize));
  KILN_WRITE_FRC_REG_BY_CPU(0x200, static_cast<uint32_t>(rec->in_hsize) - 1u);
  return rec->in_hsize + rec->in_vsize;
}

static void stub_memc_level(struct frc_host_data* rec) { pr_info("stub: memc_level %u", rec->memc_level); }

static void stub_reinit(struct frc_host_data*) { pr_info("stub: reinit level %d", level); }

static int stub_inp_frame(struct frc_host_data*) {
  ++frames;
  pr_info("stub: inp_frame %d", frames);
  return frames & 1;
}

static void stub_dae_frame(struct frc_host_data*) { KILN_WRITE_FRC_REG(0x300, static_cast<uint32_t>(frames)); }

static void stub_mc_frame(struct frc_host_data* rec) { rec->glb_mv_x = static_cast<int16_t>(-frames); }

static void stub_mc_vsync(struct frc_host_data*) { KILN_WRITE_FRC_BITS(0x301, static_cast<uint32_t>(frames), 4, 4); }

// Type 98 writes one byte past the 8192 bytes the host provides, to prove the host notices.
static int stub_dbg_show(struct frc_host_data*, int type, char* buf) {
  if (type == 98) {
    memset(buf, 'x', 8193);
    return 8193;
  }
  return snprintf(buf, 64, "stub_para info:\nlevel=%d\ntype=%d\n", level, type);
}

static int stub_dbg_store(struct frc_host_data*, int type, const char* buf, int count) {
  pr_info("stub: store %d [%.*s] %d", type, count, buf, count);
  return count + 1000;
}

static int stub_init(void) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec == nullptr) {
    pr_info("stub: no host record");
    return -1;
  }
  KILN_WRITE_FRC_REG_BY_CPU(0x100, 1);
  KILN_WRITE_FRC_REG(0x101, 2);
  KILN_WRITE_FRC_BITS(0x102, 3, 4, 2);
  rec->input_cfg_cb = stub_input_cfg;
  rec->memc_level_cb = stub_memc_level;
  rec->dbg_show_cb = stub_dbg_show;
  rec->dbg_store_cb = stub_dbg_store;
  rec->reinit_cb = stub_reinit;
  rec->inp_frame_cb = stub_inp_frame;
  rec->dae_frame_cb = stub_dae_frame;
  rec->mc_frame_cb = stub_mc_frame;
  rec->mc_vsync_cb = stub_mc_vsync;
  pr_info("stub: loaded on chip %d", rec->chip_id);
  return 0;
}

static void stub_exit(void) {
  struct frc_host_data* rec = kiln_get_fw_data();
  if (rec != nullptr) {
    rec->input_cfg_cb = nullptr;
    rec->memc_level_cb = nullptr;
    rec->dbg_show_cb = nullptr;
    rec->dbg_store_cb = nullptr;
    rec->reinit_cb = nullptr;
    rec->inp_frame_cb = nullptr;
    rec->dae_frame_cb = nullptr;
    rec->mc_frame_cb = nullptr;
    rec->mc_vsync_cb = nullptr;
  }
  pr_info("stub: unloaded after %d frames", frames);
}

module_init(stub_init);
module_exit(stub_exit);
