// Scalar ring queue of 60 slots; one slot stays free so that full and empty differ, which
// leaves 59 usable. The queue's memory belongs to the caller: an index outside 0..59 in a
// queue handed over is taken modulo 60 (and written back so), never used as it is.
#include <cvx_media/frc.h>

namespace {

int32_t wrap(int32_t idx) {
  int32_t m = idx % FRC_QUEUE_LEN;
  return m < 0 ? m + FRC_QUEUE_LEN : m;
}

void normalise(frc_queue* q) {
  q->rd_idx = wrap(q->rd_idx);
  q->wr_idx = wrap(q->wr_idx);
}

}  // namespace

extern "C" {

void vpu_initqueue(struct frc_queue* q) {
  if (q == nullptr) return;
  q->rd_idx = 0;
  q->wr_idx = 0;
}

int vpu_enqueue(struct frc_queue* q, int value) {
  if (q == nullptr) return 0;
  normalise(q);
  const int32_t next = (q->wr_idx + 1) % FRC_QUEUE_LEN;
  if (next == q->rd_idx) return 0;
  q->buf[q->wr_idx] = value;
  q->wr_idx = next;
  return 1;
}

int vpu_is_queue_empty(struct frc_queue* q) {
  if (q == nullptr) return 1;
  normalise(q);
  return q->rd_idx == q->wr_idx ? 1 : 0;
}

// An empty queue delivers nothing and leaves *value and *aux as they were.
int vpu_dequeue(struct frc_queue* q, int* value, int* aux) {
  if (q == nullptr) return 0;
  normalise(q);
  if (q->rd_idx == q->wr_idx) return 0;
  if (value != nullptr) *value = q->buf[q->rd_idx];
  if (aux != nullptr) *aux = q->rd_idx;
  q->rd_idx = (q->rd_idx + 1) % FRC_QUEUE_LEN;
  return 1;
}

}  // extern "C"
