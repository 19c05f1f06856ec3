// One-shot event. Waiting with a timeout lets the host's clock run (and its due work with it)
// until the event comes or the timeout passes.
#pragma once

struct completion {
  unsigned int done;
  int initialised;
};

extern "C" {
void init_completion(struct completion* x);
void reinit_completion(struct completion* x);
void complete(struct completion* x);
// Remaining jiffies (at least 1) when completed in time, 0 on timeout.
unsigned long wait_for_completion_timeout(struct completion* x, unsigned long timeout);
}
