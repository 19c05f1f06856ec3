// Delayed work on the system work queue. Work runs from the host's clock: when jiffies pass a
// work item's expiry, the item runs once (it may queue itself again).
#pragma once
#include <cstddef>

struct work_struct;
typedef void (*work_func_t)(struct work_struct* work);

struct work_struct {
  work_func_t func;
};

struct delayed_work {
  struct work_struct work;
  unsigned long expires;
  int pending;
};

#define container_of(ptr, type, member) ((type*)((char*)(ptr) - offsetof(type, member)))

static inline struct delayed_work* to_delayed_work(struct work_struct* work) {
  return container_of(work, struct delayed_work, work);
}

extern "C" {
void INIT_DELAYED_WORK(struct delayed_work* dwork, work_func_t func);
// true when queued, false when it was already pending.
bool schedule_delayed_work(struct delayed_work* dwork, unsigned long delay);
// Cancels a pending item; true when it was pending. Never returns while the item runs.
bool cancel_delayed_work_sync(struct delayed_work* dwork);
bool delayed_work_pending(const struct delayed_work* dwork);
}
