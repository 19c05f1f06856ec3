// Ring queues between the stage drivers. The hardware keeps several frames in flight, so each
// stage hands its per-frame results to a later stage through queues: one queue per field of a
// message record, all queues of one record written and read together.
#pragma once
#include <cstdint>

#include <cvx_media/frc.h>

// Elements of an array field that carry meaning (the twelve regions, or the fallback grid).
#define FRC_RGN_NUM 12

// Input stage -> ME stage.
struct inp2me_data {
  int32_t glb_mot;
  int32_t new_frame_flag;
  int32_t flag_cnt;
  int32_t set_sum;
  int32_t sc_inp_id;
  int32_t glb_change_flag;
  int32_t frm_idx;
  int32_t film_phase;
  int32_t film_mode;
  int32_t region_mot[FRC_QUEUE_2D_WIDTH];
  int32_t region_mot_latch[FRC_QUEUE_2D_WIDTH];
  int32_t glb_mot_latch;
  int32_t inp_id;
};

// ME stage -> MC stage.
struct me2mc_data {
  int32_t me_buf_id;
  int32_t buf_id_reg;
  int32_t phase_reg;
  int32_t force_fb_level;
  int32_t force_fb_flag;
  int32_t me_frm_num;
  int32_t glb_fb_level;
  int32_t region_fb[FRC_QUEUE_2D_WIDTH];
  int32_t sc_state;
};

// ME stage -> MC vsync callback.
struct me2mc_vsync_data {
  int32_t me_frm_num;
  int32_t force_fb_flag;
  int32_t force_fb_level;
  int32_t glb_fb_level;
  int32_t region_fb[FRC_QUEUE_2D_WIDTH];
};

// Input stage -> MC stage, new frames only.
struct inp2mc_data {
  int32_t inp_id;
  int32_t glb_mot_latch;
  int32_t region_mot_latch[FRC_QUEUE_2D_WIDTH];
};

// Every inter-stage queue: one per record field.
struct frc_trans {
  struct {
    struct frc_queue glb_mot;
    struct frc_queue new_frame_flag;
    struct frc_queue flag_cnt;
    struct frc_queue set_sum;
    struct frc_queue sc_inp_id;
    struct frc_queue glb_change_flag;
    struct frc_queue frm_idx;
    struct frc_queue film_phase;
    struct frc_queue film_mode;
    struct frc_queue_2d region_mot;
    struct frc_queue_2d region_mot_latch;
    struct frc_queue glb_mot_latch;
    struct frc_queue inp_id;
  } inp2me;
  struct {
    struct frc_queue me_buf_id;
    struct frc_queue buf_id_reg;
    struct frc_queue phase_reg;
    struct frc_queue force_fb_level;
    struct frc_queue force_fb_flag;
    struct frc_queue me_frm_num;
    struct frc_queue glb_fb_level;
    struct frc_queue_2d region_fb;
    struct frc_queue sc_state;
  } me2mc;
  struct {
    struct frc_queue me_frm_num;
    struct frc_queue force_fb_flag;
    struct frc_queue force_fb_level;
    struct frc_queue glb_fb_level;
    struct frc_queue_2d region_fb;
  } me2mc_vsync;
  struct {
    struct frc_queue inp_id;
    struct frc_queue glb_mot_latch;
    struct frc_queue_2d region_mot_latch;
  } inp2mc;
};

extern "C" {
// The queue block, zeroed by queue_ini.
struct frc_trans* frc_get_trans(void);

// Every queue empty with zeroed slots.
void queue_ini(void);
// Queue bookkeeping counters back to 0.
void reset_queue(void);

// 1 stored, 0 dropped because the queue is full (its contents stay).
int vpu_enqueue2(struct frc_queue* q, int value);
// 1 fresh, 0 repeated. With force 1 the read index first jumps to index. An empty queue
// delivers the last element written again and keeps its read index.
int vpu_dequeue2(struct frc_queue* q, int* value, int force, int index);
// The same for queues of 100-value elements.
int vpu_enqueue2_2D(struct frc_queue_2d* q, const int32_t* values);
int vpu_dequeue2_2D(struct frc_queue_2d* q, int32_t* values, int force, int index);

// Record senders write every field into its queue; receivers read every field with the same
// force and index. The input id of inp2me_data travels only with new frames (inp2me_tx sends
// it, counting tx_cnt, when new_frame_flag is 1) and the ME stage takes it unforced on its
// own, so inp2me_rx leaves it alone.
void inp2me_tx(const struct inp2me_data* d);
void me2mc_tx(const struct me2mc_data* d);
void me2mc_vsync_tx(const struct me2mc_vsync_data* d);
void inp2mc_tx(const struct inp2mc_data* d);
void inp2me_rx(int force, int index, struct inp2me_data* d);
void me2mc_rx(int force, int index, struct me2mc_data* d);
void me2mc_vsync_rx(int force, int index, struct me2mc_vsync_data* d);
void inp2mc_rx(int force, int index, struct inp2mc_data* d);

// Queue bookkeeping: input ids sent, and the two empty counters.
extern int32_t tx_cnt;
extern int32_t scene_change_id_empty;
extern int32_t fd_glb_mot_all_film_empty;
}
