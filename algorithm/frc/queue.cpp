// Inter-stage ring queues. Indices come from the queues themselves and from per-buffer-id
// tables filled by the senders; every index is brought into 0..59 before use, so a stale or
// corrupted index can never reach outside a queue.
#include "queue.h"

#include <kernel/string.h>

namespace {

// Passes per-frame records between the input, ME and MC stages by splitting each record into one
// ring queue per field, all held in this block. A sender enqueues the fields one by one, and the
// matching receiver dequeues them with a single force and index, both kinds of queue going through
// take_slot. Fields read in one call belong to the same frame only while the record's queues stand
// at equal positions, so they must be written and read together.
struct frc_trans trans;

// The remainder takes the sign of idx in C++, so negative values need the extra step: with 60
// slots, 60 gives 0, while -1 gives -1 and then 59.
int32_t slot(int32_t idx) {
  int32_t m = idx % FRC_QUEUE_LEN;
  return m < 0 ? m + FRC_QUEUE_LEN : m;
}

// Equal indices mean empty, so one slot stays unused to tell full from empty: 60 slots hold at
// most 59 elements. With rd_idx 0 the queue is full at wr_idx 59.
template <typename Q>
bool queue_full(const Q* q) {
  return slot(q->wr_idx + 1) == slot(q->rd_idx);
}

// Shared receive protocol: optional jump, then fresh element or the last one again.
template <typename Q>
int32_t take_slot(Q* q, int force, int index, bool* fresh) {
  // The jump is permanent: later unforced reads continue from there. Going back replays old
  // elements: with wr_idx 8, a jump to 2 makes slots 2 to 7 pending again.
  if (force == 1) q->rd_idx = slot(index);
  q->rd_idx = slot(q->rd_idx);
  q->wr_idx = slot(q->wr_idx);
  // This test also follows a jump, so jumping exactly onto the write index counts as empty and
  // yields the slot before it.
  if (q->rd_idx == q->wr_idx) {
    *fresh = false;
    // Adding the length first keeps the sum from going negative: read index 0 gives slot 59.
    return slot(q->rd_idx + FRC_QUEUE_LEN - 1);
  }
  const int32_t at = q->rd_idx;
  q->rd_idx = slot(q->rd_idx + 1);
  *fresh = true;
  return at;
}

// Drops the fresh flag, so a record receiver cannot tell a repeated value from a new one.
void rx(struct frc_queue* q, int32_t* out, int force, int index) {
  int v = 0;
  vpu_dequeue2(q, &v, force, index);
  *out = v;
}

// out must have room for a whole queue row, not just the elements that carry meaning.
void rx2(struct frc_queue_2d* q, int32_t* out, int force, int index) { vpu_dequeue2_2D(q, out, force, index); }

}  // namespace

extern "C" {

int32_t tx_cnt;
int32_t scene_change_id_empty;
int32_t fd_glb_mot_all_film_empty;

struct frc_trans* frc_get_trans(void) { return &trans; }

// All-zero indices are equal, which is the empty state. A read before the first write therefore
// delivers 0 from slot 59.
void queue_ini(void) { memset(&trans, 0, sizeof trans); }

// Leaves the queues and their indices alone, just as queue_ini leaves these counters alone.
void reset_queue(void) {
  tx_cnt = 0;
  scene_change_id_empty = 0;
  fd_glb_mot_all_film_empty = 0;
}

int vpu_enqueue2(struct frc_queue* q, int value) {
  // A full queue loses the new value, never an older one.
  if (q == nullptr || queue_full(q)) return 0;
  // queue_full normalises only copies of the indices, so the stored one must be wrapped before it
  // addresses buf.
  q->wr_idx = slot(q->wr_idx);
  q->buf[q->wr_idx] = value;
  q->wr_idx = slot(q->wr_idx + 1);
  return 1;
}

int vpu_dequeue2(struct frc_queue* q, int* value, int force, int index) {
  if (q == nullptr) return 0;
  bool fresh = false;
  const int32_t at = take_slot(q, force, index, &fresh);
  // A null value pointer still consumes the element, because take_slot has already advanced the
  // read index.
  if (value != nullptr) *value = q->buf[at];
  return fresh ? 1 : 0;
}

int vpu_enqueue2_2D(struct frc_queue_2d* q, const int32_t* values) {
  if (q == nullptr || values == nullptr || queue_full(q)) return 0;
  q->wr_idx = slot(q->wr_idx);
  memcpy(q->buf[q->wr_idx], values, sizeof q->buf[0]);
  q->wr_idx = slot(q->wr_idx + 1);
  return 1;
}

int vpu_dequeue2_2D(struct frc_queue_2d* q, int32_t* values, int force, int index) {
  if (q == nullptr) return 0;
  bool fresh = false;
  const int32_t at = take_slot(q, force, index, &fresh);
  if (values != nullptr) memcpy(values, q->buf[at], sizeof q->buf[0]);
  return fresh ? 1 : 0;
}

void inp2me_tx(const struct inp2me_data* d) {
  // Returning before the first enqueue keeps the queues of the record level with each other.
  if (d == nullptr) return;
  vpu_enqueue2(&trans.inp2me.glb_mot, d->glb_mot);
  vpu_enqueue2(&trans.inp2me.new_frame_flag, d->new_frame_flag);
  vpu_enqueue2(&trans.inp2me.flag_cnt, d->flag_cnt);
  vpu_enqueue2(&trans.inp2me.set_sum, d->set_sum);
  vpu_enqueue2(&trans.inp2me.sc_inp_id, d->sc_inp_id);
  vpu_enqueue2(&trans.inp2me.glb_change_flag, d->glb_change_flag);
  vpu_enqueue2(&trans.inp2me.frm_idx, d->frm_idx);
  vpu_enqueue2(&trans.inp2me.film_phase, d->film_phase);
  vpu_enqueue2(&trans.inp2me.film_mode, d->film_mode);
  vpu_enqueue2_2D(&trans.inp2me.region_mot, d->region_mot);
  vpu_enqueue2_2D(&trans.inp2me.region_mot_latch, d->region_mot_latch);
  vpu_enqueue2(&trans.inp2me.glb_mot_latch, d->glb_mot_latch);
  // The id queue advances on new frames only, so its positions drift from those of the other
  // queues, and an index meant for them does not fit it.
  if (d->new_frame_flag == 1) {
    vpu_enqueue2(&trans.inp2me.inp_id, d->inp_id);
    // Stops at the maximum, since signed overflow is undefined.
    if (tx_cnt < INT32_MAX) tx_cnt++;
  }
}

void inp2me_rx(int force, int index, struct inp2me_data* d) {
  if (d == nullptr) return;
  rx(&trans.inp2me.glb_mot, &d->glb_mot, force, index);
  rx(&trans.inp2me.new_frame_flag, &d->new_frame_flag, force, index);
  rx(&trans.inp2me.flag_cnt, &d->flag_cnt, force, index);
  rx(&trans.inp2me.set_sum, &d->set_sum, force, index);
  rx(&trans.inp2me.sc_inp_id, &d->sc_inp_id, force, index);
  rx(&trans.inp2me.glb_change_flag, &d->glb_change_flag, force, index);
  rx(&trans.inp2me.frm_idx, &d->frm_idx, force, index);
  rx(&trans.inp2me.film_phase, &d->film_phase, force, index);
  rx(&trans.inp2me.film_mode, &d->film_mode, force, index);
  rx2(&trans.inp2me.region_mot, d->region_mot, force, index);
  rx2(&trans.inp2me.region_mot_latch, d->region_mot_latch, force, index);
  rx(&trans.inp2me.glb_mot_latch, &d->glb_mot_latch, force, index);
}

void me2mc_tx(const struct me2mc_data* d) {
  if (d == nullptr) return;
  vpu_enqueue2(&trans.me2mc.me_buf_id, d->me_buf_id);
  vpu_enqueue2(&trans.me2mc.buf_id_reg, d->buf_id_reg);
  vpu_enqueue2(&trans.me2mc.phase_reg, d->phase_reg);
  vpu_enqueue2(&trans.me2mc.force_fb_level, d->force_fb_level);
  vpu_enqueue2(&trans.me2mc.force_fb_flag, d->force_fb_flag);
  vpu_enqueue2(&trans.me2mc.me_frm_num, d->me_frm_num);
  vpu_enqueue2(&trans.me2mc.glb_fb_level, d->glb_fb_level);
  vpu_enqueue2_2D(&trans.me2mc.region_fb, d->region_fb);
  vpu_enqueue2(&trans.me2mc.sc_state, d->sc_state);
}

void me2mc_rx(int force, int index, struct me2mc_data* d) {
  if (d == nullptr) return;
  rx(&trans.me2mc.me_buf_id, &d->me_buf_id, force, index);
  rx(&trans.me2mc.buf_id_reg, &d->buf_id_reg, force, index);
  rx(&trans.me2mc.phase_reg, &d->phase_reg, force, index);
  rx(&trans.me2mc.force_fb_level, &d->force_fb_level, force, index);
  rx(&trans.me2mc.force_fb_flag, &d->force_fb_flag, force, index);
  rx(&trans.me2mc.me_frm_num, &d->me_frm_num, force, index);
  rx(&trans.me2mc.glb_fb_level, &d->glb_fb_level, force, index);
  rx2(&trans.me2mc.region_fb, d->region_fb, force, index);
  rx(&trans.me2mc.sc_state, &d->sc_state, force, index);
}

// Repeats fields that me2mc_tx also sends, into queues of their own. A dequeue moves the read
// index, so two readers sharing a queue would take elements from each other.
void me2mc_vsync_tx(const struct me2mc_vsync_data* d) {
  if (d == nullptr) return;
  vpu_enqueue2(&trans.me2mc_vsync.me_frm_num, d->me_frm_num);
  vpu_enqueue2(&trans.me2mc_vsync.force_fb_flag, d->force_fb_flag);
  vpu_enqueue2(&trans.me2mc_vsync.force_fb_level, d->force_fb_level);
  vpu_enqueue2(&trans.me2mc_vsync.glb_fb_level, d->glb_fb_level);
  vpu_enqueue2_2D(&trans.me2mc_vsync.region_fb, d->region_fb);
}

void me2mc_vsync_rx(int force, int index, struct me2mc_vsync_data* d) {
  if (d == nullptr) return;
  rx(&trans.me2mc_vsync.me_frm_num, &d->me_frm_num, force, index);
  rx(&trans.me2mc_vsync.force_fb_flag, &d->force_fb_flag, force, index);
  rx(&trans.me2mc_vsync.force_fb_level, &d->force_fb_level, force, index);
  rx(&trans.me2mc_vsync.glb_fb_level, &d->glb_fb_level, force, index);
  rx2(&trans.me2mc_vsync.region_fb, d->region_fb, force, index);
}

// Enqueues on every call without checking for a new frame; that choice lies with the caller.
void inp2mc_tx(const struct inp2mc_data* d) {
  if (d == nullptr) return;
  vpu_enqueue2(&trans.inp2mc.inp_id, d->inp_id);
  vpu_enqueue2(&trans.inp2mc.glb_mot_latch, d->glb_mot_latch);
  vpu_enqueue2_2D(&trans.inp2mc.region_mot_latch, d->region_mot_latch);
}

void inp2mc_rx(int force, int index, struct inp2mc_data* d) {
  if (d == nullptr) return;
  rx(&trans.inp2mc.inp_id, &d->inp_id, force, index);
  rx(&trans.inp2mc.glb_mot_latch, &d->glb_mot_latch, force, index);
  rx2(&trans.inp2mc.region_mot_latch, d->region_mot_latch, force, index);
}

}  // extern "C"
