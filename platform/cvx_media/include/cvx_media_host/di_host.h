// The host side of the deinterlace stand-in: the registered callback table, the register file
// behind the host's reg_ops with its access logs, and one frame's statistics buffers and site
// records, for the simulator and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <cvx_media/di.h>

namespace cvx_host {

// ---- registration ---------------------------------------------------------------------------
// The table and version text of the last successful RegisterDI_Function, or null once
// UnRegisterDI_Function was called with that table.
const di_func_table* di_table();
const char* di_version();
int di_register_calls();
int di_unregister_calls();
// The result the next RegisterDI_Function calls return (0 by default); a failing call keeps
// nothing.
void di_set_register_result(int result);

// ---- register file --------------------------------------------------------------------------
struct di_reg_write {
  bool bits;       // reg_write_bits, else reg_write
  uint32_t reg;
  uint32_t value;  // as passed (unshifted for bits)
  uint32_t start;  // bits only
  uint32_t count;  // bits only
  uint32_t result; // the register after the write
};

// The host's table; its functions work on the register file below.
reg_ops& di_reg_ops();
void di_regs_reset();
// The value a register reads while nothing wrote it.
void di_reg_preset(uint32_t reg, uint32_t value);
uint32_t di_reg_value(uint32_t reg);
const std::vector<di_reg_write>& di_reg_write_log();
// Registers in the order they were read.
const std::vector<uint32_t>& di_reg_read_log();
void di_reg_logs_clear();
// "WR 0xa201 = 0x00000010", "BITS 0xd526[16+8] = 0x83 -> 0x00830000".
std::string di_format_write(const di_reg_write& w);

// ---- one frame's buffers and site records ---------------------------------------------------
enum class di_buffer { dae, me, inp, dpe, dblk_h, dblk_v };
// "dae", "me", "inp", "dpe", "dblk_h", "dblk_v"; false for another name.
bool di_buffer_from_name(const std::string& name, di_buffer* buffer);
const char* di_buffer_name(di_buffer buffer);
std::size_t di_buffer_bytes(di_buffer buffer);

// The six statistics buffers of one frame with their descriptors, and both site records
// pointing at them. Records and descriptors point into this object, so it does not move.
class di_frame {
 public:
  di_frame(uint32_t instance, uint32_t slot);
  di_frame(const di_frame&) = delete;
  di_frame& operator=(const di_frame&) = delete;

  // Sets instance_id of both records and buf_idx of every descriptor.
  void set_slot(uint32_t instance, uint32_t slot);
  std::vector<uint32_t>& words(di_buffer buffer);
  ro_buffer_desc& desc(di_buffer buffer);
  // Word at a byte offset (a multiple of 4 inside the buffer); false otherwise.
  bool set_word(di_buffer buffer, std::size_t byte_offset, uint32_t value);
  void clear_words();

  dae_fw_ctx dae{};
  dpe_fw_ctx dpe{};

 private:
  std::vector<uint32_t> words_[6];
  ro_buffer_desc desc_[6]{};
};

// Everything above back to start-up state (registration kept).
void di_host_reset();

}  // namespace cvx_host
