// weavix module shell: load and unload, the callback table registered with the host media
// driver, the exported entry points, and the module's static records.
#include <kernel/module.h>
#include <kernel/printk.h>
#include <kernel/string.h>

#include "debug_param.h"
#include "sites.h"
#include "weavix.h"

#ifndef WEAVIX_BUILD_DATE
// Must be a string literal, because ko_version_str joins it to its neighbours at compile time.
// With both fallbacks the text is kiln_di_alg_00000000_0000.
#define WEAVIX_BUILD_DATE "00000000"
#endif
#ifndef WEAVIX_BUILD_NUMBER
#define WEAVIX_BUILD_NUMBER "0000"
#endif

extern "C" {

// One instance number selects matching entries across these arrays; the NR register write, for
// example, combines the nr, tnr1 and ne entries of the same index.
struct di_core_param di_alg_fw[DI_INSTANCES];
struct nr_core_param nr_alg_fw[DI_INSTANCES];
struct ne_core_param ne_alg_fw[DI_INSTANCES];
struct deblock_core_param deblock_alg_fw[DI_INSTANCES];
struct tnr1_core_param tnr1_alg_fw[DI_INSTANCES];
struct dct_core_param dct_alg_fw[DI_INSTANCES];

// Indexed by instance, then by buffer slot.
struct di_frame_state di_alg_data[DI_INSTANCES][DI_BUF_SLOTS];
struct nr_frame_state nr_alg_data[DI_INSTANCES][DI_BUF_SLOTS];
struct dct_frame_state dct_alg_data[DI_INSTANCES][DI_BUF_SLOTS];

// The sizes are byte counts and the elements 32-bit words. The division drops a remainder, so each
// size should be a multiple of 4.
uint32_t ro_dae_data[DI_DAE_RO_BYTES / 4];
uint32_t ro_me_data[DI_ME_RO_BYTES / 4];
uint32_t ro_inp_data[DI_INP_RO_BYTES / 4];
uint32_t ro_dpe_data[DI_DPE_RO_BYTES / 4];
uint32_t ro_dblk_h_data[DI_DBLK_H_RO_BYTES / 4];
uint32_t ro_dblk_v_data[DI_DBLK_V_RO_BYTES / 4];

uint8_t update_reg_update;
uint8_t update_reg_dae_store;
uint8_t update_reg_dpe_store;
uint8_t update_reg_show;
uint32_t update_reg_count;

int debug_level = 1;

// The array length is fixed, so a literal that does not fit with its terminator fails to compile.
char ko_version_str[WEAVIX_VERSION_LEN] = "kiln_di_alg_" WEAVIX_BUILD_DATE "_" WEAVIX_BUILD_NUMBER;
// Kept writable and longer than its text, because corvex_di_detect_init appends the build version
// in place.
char di_version_str[WEAVIX_VERSION_LEN] = "KO*";

const char* get_version_info(void) { return ko_version_str; }

// Callback forwarders, one per slot of the table.
static int pq_create_instance_in(void) { return create_instance(); }
static int pq_destroy_instance_in(void) { return destroy_instance(); }
// Logs after the init call, so the line shows the context as the init left it. The null check
// covers the log alone; ctx is passed on either way.
static int di_dae_hw_init_in(struct dae_fw_ctx* ctx, struct reg_ops* ops) {
  const int ret = di_dae_hw_initial(ctx, ops);
  if (ctx != nullptr)
    pr_info("DIPQ: info: di_dae_hw_init_in,0x%x,0x%x,0x%x,0x%x\n", static_cast<unsigned>(ctx->v_sig_fmt),
            static_cast<unsigned>(ctx->format_flags), static_cast<unsigned>(ctx->me_xsize),
            static_cast<unsigned>(ctx->me_ysize));
  return ret;
}
static int di_dae_fwalg_read_in(struct dae_fw_ctx* ctx, struct reg_ops* ops) { return di_dae_fwalg_read(ctx, ops); }
static int di_dae_fwalg_write_in(struct dae_fw_ctx* ctx, struct reg_ops* ops) { return di_dae_fwalg_write(ctx, ops); }
static int di_dae_fwalg_wrap_in(struct dae_fw_ctx* ctx, struct reg_ops* ops) { return di_dae_fwalg_wrap(ctx, ops); }
static int di_dpe_hw_init_in(void) { return di_dpe_hw_initial(); }
static int di_dpe_fwalg_read_in(struct dpe_fw_ctx* ctx, struct reg_ops* ops) { return di_dpe_fwalg_read(ctx, ops); }
static int di_dpe_fwalg_write_in(struct dpe_fw_ctx* ctx, struct reg_ops* ops) { return di_dpe_fwalg_write(ctx, ops); }
static int di_dpe_fwalg_wrap_in(struct dpe_fw_ctx* ctx) { return di_dpe_fwalg_wrap(ctx); }
static int kiln_di_param_show_in(int type, char* buf) { return kiln_di_param_show(type, buf); }
static int kiln_di_param_store_in(int type, const char* buf, int count) {
  return kiln_di_param_store(type, buf, count);
}

// Filled by position, so the order must match the members of di_func_table. The read, write and
// wrap forwarders of the dae site share one signature, so swapping them would still compile.
const struct di_func_table gDI_Func = {
    pq_create_instance_in, pq_destroy_instance_in, di_dae_hw_init_in,     di_dae_fwalg_read_in,
    di_dae_fwalg_write_in, di_dae_fwalg_wrap_in,   di_dpe_hw_init_in,     di_dpe_fwalg_read_in,
    di_dpe_fwalg_write_in, di_dpe_fwalg_wrap_in,   kiln_di_param_show_in, kiln_di_param_store_in,
};

// These exports name the functions behind the forwarders, so a module that links to
// di_dae_hw_initial directly does not get the forwarder's log line.
EXPORT_SYMBOL(create_instance);
EXPORT_SYMBOL(destroy_instance);
EXPORT_SYMBOL(di_dae_hw_initial);
EXPORT_SYMBOL(di_dae_hw_initial_write);
EXPORT_SYMBOL(di_dae_fwalg_read);
EXPORT_SYMBOL(di_dae_fwalg_write);
EXPORT_SYMBOL(di_dae_fwalg_wrap);
EXPORT_SYMBOL(di_dpe_hw_initial);
EXPORT_SYMBOL(di_dpe_hw_initial_write);
EXPORT_SYMBOL(di_dpe_fwalg_read);
EXPORT_SYMBOL(di_dpe_fwalg_write);
EXPORT_SYMBOL(di_dpe_fwalg_wrap);

// Not called by the host; kept for bring-up from another driver.
void di_attach_pq(void) {
  // The result is not examined, and the version line is printed either way. It shows the bare
  // "KO*" unless the load routine has already extended the text.
  create_instance();
  pr_info("DIPQ: info: %s\n", di_version_str);
}

// The registration result becomes the load result, and the kernel abandons the load on a negative
// value without running the exit routine.
static int corvex_di_detect_init(void) {
  // The registered text is "KO*", a blank and the build's version text, when it fits.
  const size_t n = strnlen(di_version_str, WEAVIX_VERSION_LEN);
  const char* t = get_version_info();
  if (t == nullptr || t[0] == '\0') t = "None Version Info";
  const size_t lt = strnlen(t, WEAVIX_VERSION_LEN);
  // The strict comparison keeps a byte for the terminator. With the fallback version text, 3 + 1 +
  // 25 = 29 characters, so the buffer needs at least 30 bytes. A text that does not fit is left
  // out whole, not cut short.
  if (n + 1 + lt < WEAVIX_VERSION_LEN) scnprintf(di_version_str + n, WEAVIX_VERSION_LEN - n, " %s", t);
  // Comes last so that the version text is complete when the host receives it.
  return RegisterDI_Function(&gDI_Func, di_version_str);
}

// Passes the same table address that was registered.
static void corvex_di_detect_exit(void) { UnRegisterDI_Function(&gDI_Func); }

}  // extern "C"

module_init(corvex_di_detect_init);
module_exit(corvex_di_detect_exit);
MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("weavix: deinterlace and noise-reduction control");
