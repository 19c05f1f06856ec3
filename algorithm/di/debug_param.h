// Debug parameter text: the block numbers, the field table of every tunable block and the
// show/store entry points the host calls through the callback table.
#pragma once
#include <cstddef>
#include <cstdint>

#define DI_DBG_BLOCKS 24
#define DI_DBG_SHOW_BYTES 4096

// Block types the host passes.
enum di_dbg_type {
  DI_DBG_DI = 1,
  DI_DBG_NR = 2,
  DI_DBG_FILM = 3,
  DI_DBG_NE = 5,
  DI_DBG_DEBLOCK = 6,
  DI_DBG_TNR1 = 9,
  DI_DBG_POST_NR = 22,
  DI_DBG_DCT = 24,
};

// How a field is stored and shown.
enum di_dbg_kind : uint8_t { DBG_U8, DBG_S8, DBG_U16, DBG_S16, DBG_U32, DBG_S32, DBG_U64 };

struct di_dbg_field {
  const char* name;
  uint32_t offset;  // in the block's record
  uint8_t kind;
  int64_t def;      // set by the full initialisation
};

// An empty record, handed out for the blocks without fields.
struct di_empty_param {
  uint8_t unused;
};

extern "C" {
// Sets every field of a block's record to its default (block types with fields only).
void di_dbg_set_defaults(int type, void* record);

int kiln_di_param_show(int type, char* buf);
int kiln_di_param_store(int type, const char* buf, int count);
// Cuts text in place at blanks and newlines; the first two words land in words. Returns the
// number of words found, at most 2.
int di_alg_debug_parse_param(char* text, char* words[2]);

void di_reg_show(void);
void di_debug_level_show(int level);
void di_reg_store(void);
}
