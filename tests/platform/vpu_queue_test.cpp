/*
 * These tests check the ring buffer of ints behind the vpu_ queue functions: filling, draining,
 * wrapping and repairing wild indexes. Values enter at wr_idx and leave at rd_idx, and equal
 * indexes mean empty. Each test starts from a queue that was deliberately filled with junk and
 * then initialised.
 */
#include <gtest/gtest.h>

#include <cvx_media/frc.h>

namespace {

// The unequal junk indexes 17 and 33 make sure that a vpu_initqueue that did nothing would be
// noticed.
frc_queue fresh_queue() {
  frc_queue q;
  for (int i = 0; i < FRC_QUEUE_LEN; ++i) q.buf[i] = -1;
  q.rd_idx = 17;
  q.wr_idx = 33;
  vpu_initqueue(&q);
  return q;
}

TEST(VpuQueueTest, InitEmptiesTheQueue) {
  frc_queue q = fresh_queue();
  EXPECT_EQ(q.rd_idx, 0);
  EXPECT_EQ(q.wr_idx, 0);
  EXPECT_NE(vpu_is_queue_empty(&q), 0);
}

// One of the 60 slots stays free, since a full ring would otherwise have equal indexes and look
// empty. With rd_idx 0 and wr_idx 59, another value would move wr_idx to 0, so it is refused.
// Dequeue also reports the slot it read, which is i here.
TEST(VpuQueueTest, HoldsFiftyNineAndDropsTheSixtieth) {
  frc_queue q = fresh_queue();
  for (int i = 0; i < 59; ++i) ASSERT_EQ(vpu_enqueue(&q, 100 + i), 1) << i;
  EXPECT_EQ(vpu_is_queue_empty(&q), 0);
  EXPECT_EQ(vpu_enqueue(&q, 999), 0);
  EXPECT_EQ(q.wr_idx, 59);
  for (int i = 0; i < 59; ++i) {
    int value = 0;
    int aux = -1;
    ASSERT_EQ(vpu_dequeue(&q, &value, &aux), 1) << i;
    EXPECT_EQ(value, 100 + i);
    EXPECT_EQ(aux, i);
  }
  EXPECT_NE(vpu_is_queue_empty(&q), 0);
}

// On an empty queue both outputs keep the caller's values and the read index does not move.
TEST(VpuQueueTest, DequeueOnEmptyDeliversNothing) {
  frc_queue q = fresh_queue();
  int value = 555;
  int aux = 666;
  EXPECT_EQ(vpu_dequeue(&q, &value, &aux), 0);
  EXPECT_EQ(value, 555);
  EXPECT_EQ(aux, 666);
  EXPECT_EQ(q.rd_idx, 0);
}

// Starting at 58, the three values go to slots 58, 59 and 0, which leaves wr_idx at 1. The last
// aux is 0, the slot that held the third value.
TEST(VpuQueueTest, IndexesWrapAroundTheRing) {
  frc_queue q = fresh_queue();
  q.rd_idx = 58;
  q.wr_idx = 58;
  ASSERT_EQ(vpu_enqueue(&q, 1), 1);
  ASSERT_EQ(vpu_enqueue(&q, 2), 1);
  ASSERT_EQ(vpu_enqueue(&q, 3), 1);
  EXPECT_EQ(q.wr_idx, 1);
  EXPECT_EQ(q.buf[58], 1);
  EXPECT_EQ(q.buf[59], 2);
  EXPECT_EQ(q.buf[0], 3);
  int value = 0;
  int aux = 0;
  for (int expect : {1, 2, 3}) {
    ASSERT_EQ(vpu_dequeue(&q, &value, &aux), 1);
    EXPECT_EQ(value, expect);
  }
  EXPECT_EQ(aux, 0);
  EXPECT_EQ(q.rd_idx, 1);
  EXPECT_NE(vpu_is_queue_empty(&q), 0);
}

TEST(VpuQueueTest, IndexesOutOfRangeAreTakenModuloTheLength) {
  frc_queue q = fresh_queue();
  for (int i = 0; i < FRC_QUEUE_LEN; ++i) q.buf[i] = i;
  q.rd_idx = 61;   // slot 1
  q.wr_idx = -57;  // slot 3
  EXPECT_EQ(vpu_is_queue_empty(&q), 0);
  int value = 0;
  int aux = 0;
  ASSERT_EQ(vpu_dequeue(&q, &value, &aux), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(aux, 1);
  EXPECT_EQ(q.rd_idx, 2);
  // The dequeue also brings the write index into range, although it takes nothing from that side.
  EXPECT_EQ(q.wr_idx, 3);
  // The C++ remainder of a negative number is negative: INT32_MIN % 60 is -8, and adding 60 gives
  // 52. The write index must be reduced to 7 before it is advanced to 8, because INT32_MAX + 1
  // would overflow.
  q.rd_idx = INT32_MIN;  // -2147483648 = -35791395 * 60 + 52
  q.wr_idx = INT32_MAX;  //  2147483647 =  35791394 * 60 + 7
  ASSERT_EQ(vpu_enqueue(&q, 77), 1);
  EXPECT_EQ(q.buf[7], 77);
  EXPECT_EQ(q.rd_idx, 52);
  EXPECT_EQ(q.wr_idx, 8);
}

}  // namespace
