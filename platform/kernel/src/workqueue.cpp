// The tick clock and the system work queue. Time moves only through jiffies_advance (or a
// completion wait, which advances it itself), one tick at a time, so work runs in a fixed,
// reproducible order: by expiry, then by the order it was queued.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <kernel/jiffies.h>
#include <kernel/workqueue.h>
#include <kernel_host/kernel_host.h>

#include "internal.h"

// A test clock that starts at 0 reads more easily than the kernel's wrap-soon start value.
volatile unsigned long jiffies = 0;

namespace {

std::vector<delayed_work*>& pending_list() {
  static std::vector<delayed_work*> list;
  return list;
}

bool remove_pending(delayed_work* dwork) {
  auto& list = pending_list();
  auto it = std::find(list.begin(), list.end(), dwork);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool is_due(const delayed_work* dwork, unsigned long now) {
  return static_cast<long>(now - dwork->expires) >= 0;
}

void run_one_tick() {
  jiffies = jiffies + 1;
  unsigned long now = jiffies;
  // Items queued while this tick's work runs wait for a later tick, even with delay 0.
  std::vector<delayed_work*> due;
  for (delayed_work* d : pending_list())
    if (is_due(d, now)) due.push_back(d);
  std::stable_sort(due.begin(), due.end(), [now](const delayed_work* a, const delayed_work* b) {
    return static_cast<long>(a->expires - now) < static_cast<long>(b->expires - now);
  });
  for (delayed_work* d : due) {
    // An earlier item of this tick may have cancelled or requeued it.
    if (!is_due(d, now) || !remove_pending(d)) continue;
    d->pending = 0;
    if (d->work.func != nullptr) d->work.func(&d->work);
  }
}

}  // namespace

extern "C" {

unsigned long msecs_to_jiffies(unsigned int ms) {
  // Round up: a delay never comes out shorter than asked.
  constexpr uint64_t ms_per_s = 1000;
  return static_cast<unsigned long>((static_cast<uint64_t>(ms) * HZ + ms_per_s - 1) / ms_per_s);
}

unsigned int jiffies_to_msecs(unsigned long j) {
  return static_cast<unsigned int>(static_cast<uint64_t>(j) * 1000u / HZ);
}

void INIT_DELAYED_WORK(struct delayed_work* dwork, work_func_t func) {
  remove_pending(dwork);
  dwork->work.func = func;
  dwork->expires = 0;
  dwork->pending = 0;
}

bool schedule_delayed_work(struct delayed_work* dwork, unsigned long delay) {
  if (dwork->pending) return false;
  dwork->pending = 1;
  dwork->expires = jiffies + delay;
  pending_list().push_back(dwork);
  return true;
}

bool cancel_delayed_work_sync(struct delayed_work* dwork) {
  bool was = remove_pending(dwork);
  dwork->pending = 0;
  return was;
}

bool delayed_work_pending(const struct delayed_work* dwork) { return dwork->pending != 0; }

}  // extern "C"

namespace kernel_host {

void jiffies_advance(unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) run_one_tick();
}

void jiffies_set(unsigned long value) { jiffies = value; }

std::size_t work_pending_count() { return pending_list().size(); }

}  // namespace kernel_host

namespace kernel_internal {

void clock_tick() { run_one_tick(); }

std::size_t work_drop_if(const std::function<bool(const delayed_work*)>& pred) {
  auto& list = pending_list();
  std::size_t dropped = 0;
  for (auto it = list.begin(); it != list.end();) {
    if (pred(*it)) {
      it = list.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

}  // namespace kernel_internal
