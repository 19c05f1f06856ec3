// Inter-stage ring queues: 60 slots, one kept free; an empty queue repeats its last element.
#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// Exercises the module's scalar and array ring queues through functions looked up by name, using
// the queues inside the shared frc_trans object. A receive returns 1 for a new element and 0 for a
// repeat; its last two arguments are a force flag and the index to jump to. Later tests send whole
// records, which spread over one queue per field, and check that the reinit callback clears the
// related counters.
class QueueTest : public VelmocTest {
 protected:
  void SetUp() override {
    VelmocTest::SetUp();
    enq = symbol<int (*)(frc_queue*, int)>("vpu_enqueue2");
    deq = symbol<int (*)(frc_queue*, int*, int, int)>("vpu_dequeue2");
    enq2 = symbol<int (*)(frc_queue_2d*, const int32_t*)>("vpu_enqueue2_2D");
    deq2 = symbol<int (*)(frc_queue_2d*, int32_t*, int, int)>("vpu_dequeue2_2D");
    trans = symbol<frc_trans* (*)(void)>("frc_get_trans")();
    ASSERT_NE(enq, nullptr);
    ASSERT_NE(deq, nullptr);
    ASSERT_NE(enq2, nullptr);
    ASSERT_NE(deq2, nullptr);
    ASSERT_NE(trans, nullptr);
  }
  int (*enq)(frc_queue*, int) = nullptr;
  int (*deq)(frc_queue*, int*, int, int) = nullptr;
  int (*enq2)(frc_queue_2d*, const int32_t*) = nullptr;
  int (*deq2)(frc_queue_2d*, int32_t*, int, int) = nullptr;
  frc_trans* trans = nullptr;
};

TEST_F(QueueTest, FreshQueueDeliversZeroAsARepeat) {
  frc_queue* q = &trans->inp2me.glb_mot;
  // Starts at 5 so that the delivered 0 is seen to be written by the call.
  int v = 5;
  EXPECT_EQ(deq(q, &v, 0, 0), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(q->rd_idx, 0);
}

TEST_F(QueueTest, HoldsFiftyNineAndDropsTheSixtieth) {
  frc_queue* q = &trans->me2mc.glb_fb_level;
  for (int i = 1; i <= 59; ++i) EXPECT_EQ(enq(q, 100 + i), 1) << i;
  // After 59 sends the next write index would meet the read index, which would look like an empty
  // queue, so 999 is refused.
  EXPECT_EQ(enq(q, 999), 0);
  int v = 0;
  EXPECT_EQ(deq(q, &v, 0, 0), 1);
  EXPECT_EQ(v, 101);
  // Room for one again.
  EXPECT_EQ(enq(q, 160), 1);
}

TEST_F(QueueTest, EmptyQueueRepeatsTheLastElement) {
  frc_queue* q = &trans->me2mc.sc_state;
  enq(q, 7);
  enq(q, -3);
  int v = 0;
  EXPECT_EQ(deq(q, &v, 0, 0), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(deq(q, &v, 0, 0), 1);
  EXPECT_EQ(v, -3);
  EXPECT_EQ(deq(q, &v, 0, 0), 0);
  EXPECT_EQ(v, -3);
  // Two elements were consumed; the repeat leaves the read index where it was.
  EXPECT_EQ(q->rd_idx, 2);
}

TEST_F(QueueTest, ForcedReceiveJumpsToTheRecordedIndex) {
  frc_queue* q = &trans->inp2mc.inp_id;
  for (int i = 0; i < 5; ++i) enq(q, 10 + i);
  int v = 0;
  // Slot 3 holds 10 + 3 = 13, and reading goes on from slot 4.
  EXPECT_EQ(deq(q, &v, 1, 3), 1);
  EXPECT_EQ(v, 13);
  EXPECT_EQ(q->rd_idx, 4);
  // Jumping to the write index finds the queue empty: the last element written again.
  EXPECT_EQ(deq(q, &v, 1, q->wr_idx), 0);
  EXPECT_EQ(v, 14);
  // An index from outside the ring is brought into it (63 is slot 3).
  EXPECT_EQ(deq(q, &v, 1, 63), 1);
  // 63 - 60 = 3, and slot 3 still holds 13 although it was read before: a forced receive can go
  // back.
  EXPECT_EQ(v, 13);
}

TEST_F(QueueTest, ArrayQueuesCarryWholeElements) {
  frc_queue_2d* q = &trans->me2mc.region_fb;
  int32_t a[FRC_QUEUE_2D_WIDTH] = {};
  for (int i = 0; i < FRC_QUEUE_2D_WIDTH; ++i) a[i] = i * 3;
  EXPECT_EQ(enq2(q, a), 1);
  int32_t b[FRC_QUEUE_2D_WIDTH] = {};
  EXPECT_EQ(deq2(q, b, 0, 0), 1);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[99], 297);
  // Cleared so that the 297 (99 x 3) below must come from the queue again.
  b[99] = 0;
  EXPECT_EQ(deq2(q, b, 0, 0), 0);
  EXPECT_EQ(b[99], 297);
}

TEST_F(QueueTest, RecordSendersFillEveryFieldQueue) {
  auto tx = symbol<void (*)(const inp2me_data*)>("inp2me_tx");
  auto rx = symbol<void (*)(int, int, inp2me_data*)>("inp2me_rx");
  ASSERT_NE(tx, nullptr);
  ASSERT_NE(rx, nullptr);
  inp2me_data d{};
  d.glb_mot = 1000;
  d.new_frame_flag = 0;
  d.film_mode = 2;
  d.region_mot[11] = 55;
  d.inp_id = 9;
  tx(&d);  // not a new frame: the input id stays behind
  d.new_frame_flag = 1;
  d.glb_mot = 2000;
  tx(&d);
  EXPECT_EQ(trans->inp2me.glb_mot.wr_idx, 2);
  EXPECT_EQ(trans->inp2me.region_mot.wr_idx, 2);
  // Both sends fill the field queues, but only the one with new_frame_flag set adds an input id
  // and raises tx_cnt.
  EXPECT_EQ(trans->inp2me.inp_id.wr_idx, 1);
  EXPECT_EQ(*symbol<int32_t*>("tx_cnt"), 1);
  inp2me_data r{};
  rx(0, 0, &r);
  EXPECT_EQ(r.glb_mot, 1000);
  EXPECT_EQ(r.new_frame_flag, 0);
  EXPECT_EQ(r.film_mode, 2);
  EXPECT_EQ(r.region_mot[11], 55);
  // Slot 1 holds the second record.
  rx(1, 1, &r);
  EXPECT_EQ(r.glb_mot, 2000);
  EXPECT_EQ(r.new_frame_flag, 1);
}

TEST_F(QueueTest, ClearStateResetsTheQueueCounters) {
  *symbol<int32_t*>("tx_cnt") = 4;
  *symbol<int32_t*>("scene_change_id_empty") = 2;
  *symbol<int32_t*>("fd_glb_mot_all_film_empty") = 3;
  // The last elements, 59 and 15, are set, so a clear that stops short of the array's end would
  // show.
  symbol<int32_t*>("glb_mot_seq")[59] = 8;
  symbol<int32_t*>("dae_buffer_id")[15] = 8;
  *symbol<int32_t*>("force_idx_empty") = 1;
  *symbol<int32_t*>("fw_sw_inp_ctrl_cnt") = 6;
  rec().reinit_cb(&rec());
  EXPECT_EQ(*symbol<int32_t*>("tx_cnt"), 0);
  EXPECT_EQ(*symbol<int32_t*>("scene_change_id_empty"), 0);
  EXPECT_EQ(*symbol<int32_t*>("fd_glb_mot_all_film_empty"), 0);
  EXPECT_EQ(symbol<int32_t*>("glb_mot_seq")[59], 0);
  EXPECT_EQ(symbol<int32_t*>("dae_buffer_id")[15], 0);
  EXPECT_EQ(*symbol<int32_t*>("force_idx_empty"), 0);
  EXPECT_EQ(*symbol<int32_t*>("fw_sw_inp_ctrl_cnt"), 0);
}

}  // namespace
}  // namespace velmoc_test
