/*
 * These tests check the host's simulated clock and what hangs on it: delayed work, timed waits on
 * completions and mutex checks. Time moves when a test advances jiffies or when a wait lets the
 * clock run, and due work runs during that movement, so results are exact tick numbers. Probe
 * items log the tick and order of their runs. The fixture starts each test at tick 0 and takes
 * leftover items off the queue afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kernel/completion.h>
#include <kernel/jiffies.h>
#include <kernel/mutex.h>
#include <kernel/workqueue.h>
#include <kernel_host/kernel_host.h>

namespace {

// A work item that records when it ran, and what it should do when it runs.
struct probe {
  // The callback receives a pointer into this member and works back from it to the enclosing
  // probe.
  struct delayed_work dwork;
  char tag = '?';
  std::vector<unsigned long> runs;
  long requeue_delay = -1;       // >= 0: queue itself again with this delay
  struct completion* to_complete = nullptr;
};

// Shared by all probes, so the order between different items can be compared as one string of
// tags.
std::string run_order;

// Goes from the work_struct to its delayed_work and from there to the probe. Queueing itself again
// works from inside the callback because an item no longer counts as pending once it runs.
void probe_fn(struct work_struct* work) {
  probe* p = container_of(to_delayed_work(work), probe, dwork);
  p->runs.push_back(static_cast<unsigned long>(jiffies));
  run_order.push_back(p->tag);
  if (p->requeue_delay >= 0) schedule_delayed_work(&p->dwork, static_cast<unsigned long>(p->requeue_delay));
  if (p->to_complete != nullptr) complete(p->to_complete);
}

class WorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the clock at 0, a delay equals the tick at which the item is due.
    kernel_host::jiffies_set(0);
    kernel_host::log_clear();
    run_order.clear();
    for (probe* p : {&a_, &b_, &c_}) INIT_DELAYED_WORK(&p->dwork, probe_fn);
    a_.tag = 'A';
    b_.tag = 'B';
    c_.tag = 'C';
  }
  // The probes die with the fixture, so an item left queued would leave the global queue pointing
  // at freed memory.
  void TearDown() override {
    for (probe* p : {&a_, &b_, &c_}) cancel_delayed_work_sync(&p->dwork);
  }
  probe a_, b_, c_;
};

TEST(JiffiesTest, MillisecondsRoundUpToTicksAt250Hz) {
  struct ms_case {
    unsigned int ms;
    unsigned long ticks;
  };
  // A tick is 4 ms, so 5 ms needs 2 ticks and 52 ms needs exactly 13. The largest input gives
  // 1073741824; adding 3 before dividing by 4 would wrap in 32-bit arithmetic.
  const ms_case cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {52, 13}, {1000, 250}, {4294967295u, 1073741824ul}};
  for (const ms_case& c : cases) EXPECT_EQ(msecs_to_jiffies(c.ms), c.ticks) << c.ms;
  EXPECT_EQ(jiffies_to_msecs(13), 52u);
  EXPECT_EQ(jiffies_to_msecs(250), 1000u);
}

TEST(JiffiesTest, ClockMovesOnlyWhenTold) {
  kernel_host::jiffies_set(100);
  EXPECT_EQ(jiffies, 100ul);
  kernel_host::jiffies_advance(7);
  EXPECT_EQ(jiffies, 107ul);
  kernel_host::jiffies_advance(0);
  EXPECT_EQ(jiffies, 107ul);
}

TEST_F(WorkTest, ItemRunsOnceWhenItsDelayHasPassed) {
  EXPECT_FALSE(delayed_work_pending(&a_.dwork));
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 3));
  EXPECT_TRUE(delayed_work_pending(&a_.dwork));
  EXPECT_EQ(kernel_host::work_pending_count(), 1u);
  kernel_host::jiffies_advance(2);
  EXPECT_TRUE(a_.runs.empty());
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(a_.runs, (std::vector<unsigned long>{3}));
  EXPECT_FALSE(delayed_work_pending(&a_.dwork));
  EXPECT_EQ(kernel_host::work_pending_count(), 0u);
  kernel_host::jiffies_advance(10);
  EXPECT_EQ(a_.runs.size(), 1u);
}

// Even with delay 0 nothing runs inside the schedule call; the item waits for the clock to move
// from 40 to 41.
TEST_F(WorkTest, ZeroDelayRunsOnTheNextTick) {
  kernel_host::jiffies_set(40);
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 0));
  EXPECT_TRUE(a_.runs.empty());
  kernel_host::jiffies_advance(1);
  EXPECT_EQ(a_.runs, (std::vector<unsigned long>{41}));
}

// The second call returns false and does not change the expiry, so the item runs at 2 and not at
// 9.
TEST_F(WorkTest, QueueingAPendingItemKeepsItsFirstExpiry) {
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 2));
  EXPECT_FALSE(schedule_delayed_work(&a_.dwork, 9));
  kernel_host::jiffies_advance(10);
  EXPECT_EQ(a_.runs, (std::vector<unsigned long>{2}));
}

// The return value tells whether an item was actually taken off, so it is false both before
// queueing and after the first cancel.
TEST_F(WorkTest, CancelTakesAPendingItemOff) {
  EXPECT_FALSE(cancel_delayed_work_sync(&a_.dwork));
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 2));
  EXPECT_TRUE(cancel_delayed_work_sync(&a_.dwork));
  EXPECT_FALSE(delayed_work_pending(&a_.dwork));
  kernel_host::jiffies_advance(5);
  EXPECT_TRUE(a_.runs.empty());
  EXPECT_FALSE(cancel_delayed_work_sync(&a_.dwork));
}

TEST_F(WorkTest, SelfRequeueingItemPolls) {
  a_.requeue_delay = 2;
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 2));
  // The item runs at 2, 4 and 6 within one advance, so work queued by a callback is picked up in
  // the same call when it falls due. The run due at 8 is still pending at tick 7.
  kernel_host::jiffies_advance(7);
  EXPECT_EQ(a_.runs, (std::vector<unsigned long>{2, 4, 6}));
  b_.requeue_delay = 0;  // once per tick, never twice in one
  EXPECT_TRUE(schedule_delayed_work(&b_.dwork, 0));
  kernel_host::jiffies_advance(3);
  EXPECT_EQ(b_.runs, (std::vector<unsigned long>{8, 9, 10}));
}

TEST_F(WorkTest, DueItemsRunByExpiryThenQueueOrder) {
  EXPECT_TRUE(schedule_delayed_work(&b_.dwork, 5));  // due at 5
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 3));  // due at 3
  kernel_host::jiffies_advance(2);
  EXPECT_TRUE(schedule_delayed_work(&c_.dwork, 1));  // due at 3, queued after A
  kernel_host::jiffies_advance(3);
  // B was queued first but expires last. A and C are both due at 3, where the earlier queued A
  // goes first.
  EXPECT_EQ(run_order, "ACB");
  EXPECT_EQ(c_.runs, (std::vector<unsigned long>{3}));
  EXPECT_EQ(b_.runs, (std::vector<unsigned long>{5}));
}

TEST_F(WorkTest, MutexChecksItsUse) {
  struct mutex lock;
  mutex_init(&lock);
  EXPECT_FALSE(mutex_is_locked(&lock));
  mutex_lock(&lock);
  EXPECT_TRUE(mutex_is_locked(&lock));
  // Trying a held lock is legitimate and returns 0 without a log line, unlike locking it again.
  EXPECT_EQ(mutex_trylock(&lock), 0);
  mutex_unlock(&lock);
  EXPECT_EQ(mutex_trylock(&lock), 1);
  mutex_unlock(&lock);
  EXPECT_TRUE(kernel_host::log_lines().empty());

  mutex_lock(&lock);
  mutex_lock(&lock);  // would deadlock on the target
  EXPECT_EQ(kernel_host::log_lines(), (std::vector<std::string>{"mutex: locked while held (deadlock)"}));
  // The repeated lock did not nest, so this single unlock frees the mutex and the next one finds
  // it free.
  mutex_unlock(&lock);
  mutex_unlock(&lock);  // not held
  EXPECT_TRUE(kernel_host::log_contains("mutex: unlocked while free"));
  EXPECT_EQ(kernel_host::log_lines().size(), 2u);
}

// A wait on a finished completion returns the full timeout and does not move the clock. Since 0
// means timed out, success with a timeout of 0 is reported as 1.
TEST_F(WorkTest, CompletionAlreadyDoneReturnsAtOnce) {
  struct completion done;
  init_completion(&done);
  complete(&done);
  EXPECT_EQ(wait_for_completion_timeout(&done, 13), 13ul);
  EXPECT_EQ(jiffies, 0ul);
  // consumed: the next wait times out after letting the clock run its whole timeout
  EXPECT_EQ(wait_for_completion_timeout(&done, 13), 0ul);
  EXPECT_EQ(jiffies, 13ul);
  // a zero timeout on a done completion still reports success
  complete(&done);
  EXPECT_EQ(wait_for_completion_timeout(&done, 0), 1ul);
  EXPECT_EQ(wait_for_completion_timeout(&done, 0), 0ul);
}

TEST_F(WorkTest, CompletionFromWorkEndsTheWaitEarly) {
  struct completion done;
  init_completion(&done);
  a_.to_complete = &done;
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 5));
  // The wait itself advances the clock, which runs the item at tick 5 and leaves 13 - 5 = 8 ticks.
  EXPECT_EQ(wait_for_completion_timeout(&done, 13), 8ul);
  EXPECT_EQ(jiffies, 5ul);
}

TEST_F(WorkTest, CompletionOnTheLastTickStillCounts) {
  struct completion done;
  init_completion(&done);
  a_.to_complete = &done;
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 13));
  // No ticks are left, 13 - 13 = 0, but the result is raised to 1 so that it cannot be mistaken
  // for a timeout.
  EXPECT_EQ(wait_for_completion_timeout(&done, 13), 1ul);
  EXPECT_EQ(jiffies, 13ul);
}

// The item is due at 20, after the wait has given up at 13. Each complete call then adds one event
// and each successful wait uses one up, while reinit_completion discards an event that nobody has
// waited for. The item is still queued when the local completion goes away, so TearDown has to
// cancel it before the clock reaches 20.
TEST_F(WorkTest, CompletionTimesOutAndCountsEvents) {
  struct completion done;
  init_completion(&done);
  a_.to_complete = &done;
  EXPECT_TRUE(schedule_delayed_work(&a_.dwork, 20));
  EXPECT_EQ(wait_for_completion_timeout(&done, 13), 0ul);
  EXPECT_EQ(jiffies, 13ul);
  complete(&done);
  complete(&done);
  EXPECT_EQ(wait_for_completion_timeout(&done, 1), 1ul);
  EXPECT_EQ(wait_for_completion_timeout(&done, 1), 1ul);
  reinit_completion(&done);
  complete(&done);
  reinit_completion(&done);
  EXPECT_EQ(wait_for_completion_timeout(&done, 2), 0ul);
  EXPECT_EQ(jiffies, 15ul);
}

}  // namespace
