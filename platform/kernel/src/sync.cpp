// Mutex and completion. The host drives a module from one thread, so the mutex only checks
// that it is used correctly; a completion wait lets the clock run until the event or the
// timeout.
#include <climits>

#include <kernel/completion.h>
#include <kernel/mutex.h>
#include <kernel/printk.h>

#include "internal.h"

extern "C" {

void mutex_init(struct mutex* lock) {
  lock->locked = 0;
  lock->initialised = 1;
}

void mutex_lock(struct mutex* lock) {
  if (!lock->initialised) printk(KERN_ERR "mutex: locked before mutex_init");
  // A second lock from the only thread would never return on a real kernel.
  if (lock->locked) printk(KERN_ERR "mutex: locked while held (deadlock)");
  lock->locked = 1;
}

int mutex_trylock(struct mutex* lock) {
  if (!lock->initialised) printk(KERN_ERR "mutex: locked before mutex_init");
  if (lock->locked) return 0;
  lock->locked = 1;
  return 1;
}

void mutex_unlock(struct mutex* lock) {
  if (!lock->locked) printk(KERN_ERR "mutex: unlocked while free");
  lock->locked = 0;
}

int mutex_is_locked(const struct mutex* lock) { return lock->locked != 0; }

void init_completion(struct completion* x) {
  x->done = 0;
  x->initialised = 1;
}

void reinit_completion(struct completion* x) { x->done = 0; }

void complete(struct completion* x) {
  if (!x->initialised) printk(KERN_ERR "completion: completed before init_completion");
  if (x->done != UINT_MAX) ++x->done;
}

unsigned long wait_for_completion_timeout(struct completion* x, unsigned long timeout) {
  if (!x->initialised) printk(KERN_ERR "completion: waited on before init_completion");
  // Waiting is letting time pass: each tick runs the work that may complete the event.
  while (x->done == 0 && timeout > 0) {
    kernel_internal::clock_tick();
    --timeout;
  }
  if (x->done == 0) return 0;
  --x->done;
  return timeout != 0 ? timeout : 1;
}

}  // extern "C"
