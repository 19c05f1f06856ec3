// The local-dimming host: the record handed to the backlight control module, the records it
// points to and the reserved memory behind them, the motion and video-enable answers, and a
// vsync clock that runs from the kernel stand-in's tick.
#include <algorithm>
#include <cstring>

#include <cvx_media/ldim.h>
#include <cvx_media_host/ldim_host.h>
#include <kernel/workqueue.h>

namespace {

// Keeps one process-wide block of records that point at one another, and hands the top one to the
// module through cvx_ldim_get_fw. ldim_host_reset clears the block and links record to conf, and
// conf to panel, rmem, stats and boost; until it has run those links are null. Setters and getters
// then work on the same block the module sees. Vsyncs come from ldim_vsync or from a delayed work
// that queues itself again, and both paths end in run_vsync, which calls the callback held in the
// record.
struct ldim_host {
  ldc_fw_record record;
  ldc_fw_conf conf;
  ldc_panel_info panel;
  ldc_rmem_info rmem;
  ldc_fw_stats stats;
  ext_hist ehist;
  ext_boost boost;
  std::vector<uint8_t> rmem_bytes;
  std::vector<uint32_t> iset;
  std::vector<uint8_t> blob;
  uint32_t motion[LDC_MOTION_WORDS];
  uint8_t video_enabled;
  unsigned long motion_calls;
  bool missing;
  unsigned long vsync_period;
  unsigned long vsyncs;
};

// Built on first use, and the empty braces zero every plain member, so the pointers start out
// null.
ldim_host& host() {
  static ldim_host h{};
  return h;
}

struct delayed_work vsync_work;
// Set once the work item has been initialised and not cleared again, so a reset does not
// initialise it a second time.
bool vsync_work_ready = false;

void run_vsync() {
  ldim_host& h = host();
  ++h.vsyncs;
  // The count has already gone up here, so vsyncs with no callback installed are counted too.
  if (h.record.vsync_cb != nullptr) h.record.vsync_cb(&h.record);
}

void vsync_tick(struct work_struct*) {
  run_vsync();
  // The work fires once per scheduling, so it queues itself again; a period of zero ends the
  // chain.
  if (host().vsync_period != 0) schedule_delayed_work(&vsync_work, host().vsync_period);
}

void stop_vsync_clock() {
  // Before INIT_DELAYED_WORK has run there is no valid work item to cancel.
  if (vsync_work_ready) cancel_delayed_work_sync(&vsync_work);
  host().vsync_period = 0;
}

}  // namespace

extern "C" {

struct ldc_fw_record* cvx_ldim_get_fw(void) { return host().missing ? nullptr : &host().record; }

void kiln_get_motion(uint32_t* words) {
  // Counted before the null test, so a call without a buffer still shows in ldim_motion_calls.
  ++host().motion_calls;
  // The size is that of the whole array, so the caller's buffer must hold LDC_MOTION_WORDS words.
  if (words != nullptr) std::memcpy(words, host().motion, sizeof host().motion);
}

uint8_t get_video_enabled(uint32_t) { return host().video_enabled; }

}  // extern "C"

namespace cvx_host {

// Gives the reserved memory size in bytes; type 3 gets 0x177000, which is 1536000, and an unlisted
// type gets the default.
uint32_t ldim_rmem_size(uint8_t chip_type) {
  switch (chip_type) {
    case 2: return 0x329000u;
    case 3: return 0x177000u;
    case 4: return 0x5e2000u;
    default: return 0xc7100u;
  }
}

void ldim_host_reset(uint8_t chip_type, uint8_t rows, uint8_t cols) {
  // The clock stops before anything is cleared, so no queued tick calls into a half-built record.
  // Clearing the record also drops vsync_cb, which must be installed again afterwards.
  stop_vsync_clock();
  ldim_host& h = host();
  std::memset(&h.record, 0, sizeof h.record);
  std::memset(&h.conf, 0, sizeof h.conf);
  std::memset(&h.panel, 0, sizeof h.panel);
  std::memset(&h.rmem, 0, sizeof h.rmem);
  std::memset(&h.stats, 0, sizeof h.stats);
  std::memset(&h.ehist, 0, sizeof h.ehist);
  std::memset(&h.boost, 0, sizeof h.boost);
  std::memset(h.motion, 0, sizeof h.motion);
  h.blob.clear();
  h.video_enabled = 0;
  h.motion_calls = 0;
  h.missing = false;
  h.vsyncs = 0;

  h.record.para_ver = LDC_FW_PARA_VER;
  h.record.para_size = sizeof(ldc_fw_record);
  h.record.chip_type = chip_type;
  h.record.conf = &h.conf;

  h.panel.row = rows;
  h.panel.col = cols;
  h.panel.width = 3840;
  h.panel.height = 2160;

  // The vector is sized before its address is taken below, because assign may move the storage.
  h.rmem_bytes.assign(ldim_rmem_size(chip_type), 0);
  h.rmem.flag = 1;
  h.rmem.vaddr = h.rmem_bytes.data();
  h.rmem.paddr = ldim_rmem_paddr;
  h.rmem.size = static_cast<uint32_t>(h.rmem_bytes.size());

  // One word for each zone: 12 rows by 20 columns give 240 zeroed words.
  h.iset.assign(static_cast<std::size_t>(rows) * cols, 0);
  h.boost.iset = h.iset.data();

  // For other types the pointer stays null from the memset above.
  if (chip_type == 4) h.stats.ext_hist = &h.ehist;

  h.conf.panel = &h.panel;
  h.conf.rmem = &h.rmem;
  h.conf.stats = &h.stats;
  h.conf.boost = &h.boost;
  h.conf.fw_sel = 1;
}

ldc_fw_record& ldim_record() { return host().record; }
ldc_fw_conf& ldim_conf() { return host().conf; }
ldc_panel_info& ldim_panel() { return host().panel; }
ldc_rmem_info& ldim_rmem() { return host().rmem; }
ldc_fw_stats& ldim_stats() { return host().stats; }
ext_hist& ldim_ext_hist() { return host().ehist; }
ext_boost& ldim_boost() { return host().boost; }
// Resizing this vector can move its bytes, while rmem.vaddr and rmem.size keep what the last reset
// stored.
std::vector<uint8_t>& ldim_rmem_bytes() { return host().rmem_bytes; }

void ldim_record_set_missing(bool missing) { host().missing = missing; }

// Drops just the mapped address; the bytes, size and physical address stay until the next reset
// maps them again.
void ldim_rmem_unmap() { host().rmem.vaddr = nullptr; }

void ldim_set_blob(const std::vector<uint8_t>& blob, uint32_t header) {
  ldim_host& h = host();
  // The host keeps its own copy, so the caller's vector may go away; the pointer below holds until
  // the next call or reset.
  h.blob = blob;
  h.conf.pq_blob = h.blob.empty() ? nullptr : h.blob.data();
  h.conf.pq_header = header;
  h.conf.pq_len = static_cast<uint32_t>(h.blob.size());
}

bool ldim_set_zone_stats(const std::vector<ldc_zone_stat>& zones) {
  ldim_host& h = host();
  const std::size_t n = static_cast<std::size_t>(h.panel.row) * h.panel.col;
  // Refuses a list longer than row times col, or a missing destination. A shorter list is accepted
  // and leaves the remaining zones as they were.
  if (h.stats.seg_hist == nullptr || zones.size() > n) return false;
  std::copy(zones.begin(), zones.end(), h.stats.seg_hist);
  return true;
}

// Returns a copy sized from the current panel, or an empty vector while bl_matrix is null; the
// matrix must hold row times col words.
std::vector<uint32_t> ldim_bl_matrix() {
  ldim_host& h = host();
  if (h.record.bl_matrix == nullptr) return {};
  const std::size_t n = static_cast<std::size_t>(h.panel.row) * h.panel.col;
  return std::vector<uint32_t>(h.record.bl_matrix, h.record.bl_matrix + n);
}

void ldim_set_motion(const std::vector<uint32_t>& words) {
  // Clearing first means a short list leaves zeros behind it; words beyond LDC_MOTION_WORDS are
  // ignored.
  std::memset(host().motion, 0, sizeof host().motion);
  std::copy_n(words.begin(), std::min<std::size_t>(words.size(), LDC_MOTION_WORDS), host().motion);
}

void ldim_set_video_enabled(uint8_t enabled) { host().video_enabled = enabled; }

unsigned long ldim_motion_calls() { return host().motion_calls; }

void ldim_vsync_clock(unsigned long period) {
  // Stopping first means a new period replaces the old one, and a period of zero simply leaves the
  // clock off.
  stop_vsync_clock();
  if (period == 0) return;
  if (!vsync_work_ready) {
    INIT_DELAYED_WORK(&vsync_work, vsync_tick);
    vsync_work_ready = true;
  }
  host().vsync_period = period;
  schedule_delayed_work(&vsync_work, period);
}

// Runs the callback n times directly in the caller, without touching the clock; both sources add
// to one count.
void ldim_vsync(unsigned int n) {
  for (unsigned int i = 0; i < n; ++i) run_vsync();
}

unsigned long ldim_vsync_count() { return host().vsyncs; }

}  // namespace cvx_host
