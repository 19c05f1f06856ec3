// Debug show and store of the tunable blocks, as text.
#pragma once
#include <cvx_media/frc.h>

// Block numbers run from 1 to this value, and the table list is sized by it. A new block needs a
// higher count, a table in the last place and a show and store pair with the same number.
#define FRC_DBG_BLOCKS 16
// Show writes at most one page, whatever the host's buffer.
#define FRC_DBG_SHOW_BYTES 4096
// Longest store text parsed; longer text is refused.
#define FRC_DBG_STORE_BYTES 256

extern "C" {
// Returns the text length without the NUL, or 0 for a null record, a null buffer or a block number
// outside 1 to 16.
int frc_alg_dbg_show(struct frc_host_data* rec, int type, char* buf);
// Takes one "name value" pair in decimal, such as "fb_sc_gain 12" for block 7. Returns -EINVAL for
// a null or overlong text or a malformed number, and 0 for a null record or an unknown block.
int frc_alg_dbg_stor(struct frc_host_data* rec, int type, const char* buf, int count);

// Splits text in place at blanks and newlines; the first two non-empty words go to words[0]
// and words[1] (null where missing). Returns the number of words stored.
int frc_alg_debug_parse_param(char* text, char** words);

int frc_alg_bbd_ctrl_param_show(struct frc_host_data* rec, char* buf);
// A returned count means that the text was consumed, not that a field changed: unknown and
// show-only names return it as well. To confirm a store, read the block back with show.
int frc_alg_bbd_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_vp_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_vp_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_logo_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_logo_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_iplogo_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_iplogo_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_melogo_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_melogo_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_scene_chg_detect_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_scene_chg_detect_param_store(struct frc_host_data* rec, const char* buf, int count);
// Block 7 holds the tunables of the global fallback level. A stored value goes straight into the
// parameter block that fb_ctrl reads, so it takes effect at that function's next run.
int frc_alg_fb_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_fb_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_me_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_me_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_search_rang_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_search_rang_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_mc_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_mc_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_me_rule_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_me_rule_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_film_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_film_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_glb_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_glb_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_bad_edit_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_bad_edit_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
int frc_alg_region_fb_ctrl_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_region_fb_ctrl_param_store(struct frc_host_data* rec, const char* buf, int count);
// Block 16 has no field rows, like blocks 1, 3, 4, 5, 9 and 10: show gives a header and a store
// changes nothing.
int frc_alg_me_patch_param_show(struct frc_host_data* rec, char* buf);
int frc_alg_me_patch_param_store(struct frc_host_data* rec, const char* buf, int count);
}
