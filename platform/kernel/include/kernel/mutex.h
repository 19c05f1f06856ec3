// Sleeping lock. The host calls a module from one thread, so this stand-in only checks use:
// locking a held mutex or unlocking a free one is reported in the log.
#pragma once

struct mutex {
  int locked;
  int initialised;
};

extern "C" {
void mutex_init(struct mutex* lock);
void mutex_lock(struct mutex* lock);
int mutex_trylock(struct mutex* lock);
void mutex_unlock(struct mutex* lock);
int mutex_is_locked(const struct mutex* lock);
}
