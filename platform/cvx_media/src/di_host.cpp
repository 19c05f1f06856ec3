// The deinterlace callback registration and one frame's statistics buffers and site records.
#include <algorithm>

#include <kernel/errno.h>

#include <cvx_media/di.h>
#include <cvx_media_host/di_host.h>

namespace {

// Keeps the callback table a deinterlace module registers, and builds the statistics buffers that
// a frame's two site records point at. RegisterDI_Function stores the table and version pointers
// in file-level state, which getters expose until UnRegisterDI_Function clears them. Separately,
// each di_frame owns six word vectors and links them into its records through descriptors.
const di_func_table* registered_table = nullptr;
const char* registered_version = nullptr;
int register_calls = 0;
int unregister_calls = 0;
int register_result = 0;

// Indexed by di_buffer, as are buffer_names and a frame's arrays, so the order must match the
// enumerators.
constexpr std::size_t buffer_bytes[6] = {DI_DAE_RO_BYTES, DI_ME_RO_BYTES,     DI_INP_RO_BYTES,
                                         DI_DPE_RO_BYTES, DI_DBLK_H_RO_BYTES, DI_DBLK_V_RO_BYTES};
constexpr const char* buffer_names[6] = {"dae", "me", "inp", "dpe", "dblk_h", "dblk_v"};

std::size_t index_of(cvx_host::di_buffer b) { return static_cast<std::size_t>(b); }

}  // namespace

extern "C" int RegisterDI_Function(const struct di_func_table* table, const char* version) {
  ++register_calls;
  // The count has already gone up, so a refused call is still counted, and an earlier registration
  // stays in place.
  if (register_result != 0) return register_result;
  registered_table = table;
  registered_version = version;
  return 0;
}

extern "C" int UnRegisterDI_Function(const struct di_func_table* table) {
  ++unregister_calls;
  // With nothing registered, a null table matches the null pointer and the call returns 0.
  if (table != registered_table) return -EINVAL;  // not the registered table
  registered_table = nullptr;
  registered_version = nullptr;
  return 0;
}

namespace cvx_host {

const di_func_table* di_table() { return registered_table; }
const char* di_version() { return registered_version; }
int di_register_calls() { return register_calls; }
int di_unregister_calls() { return unregister_calls; }
void di_set_register_result(int result) { register_result = result; }

bool di_buffer_from_name(const std::string& name, di_buffer* buffer) {
  for (std::size_t i = 0; i < 6; ++i)
    if (name == buffer_names[i]) {
      if (buffer != nullptr) *buffer = static_cast<di_buffer>(i);
      return true;
    }
  return false;
}

const char* di_buffer_name(di_buffer buffer) { return buffer_names[index_of(buffer)]; }
std::size_t di_buffer_bytes(di_buffer buffer) { return buffer_bytes[index_of(buffer)]; }

di_frame::di_frame(uint32_t instance, uint32_t slot) {
  for (std::size_t i = 0; i < 6; ++i) {
    words_[i].assign(buffer_bytes[i] / 4, 0u);
    // The descriptor borrows the vector's storage, so resizing a vector obtained through words()
    // could leave this pointer stale.
    desc_[i].data = words_[i].data();
  }
  dae.dae_ro_buf = &desc_[index_of(di_buffer::dae)];
  dae.me_ro_buf = &desc_[index_of(di_buffer::me)];
  dae.inp_ro_buf = &desc_[index_of(di_buffer::inp)];
  dpe.dpe_ro_buf = &desc_[index_of(di_buffer::dpe)];
  dpe.dblk_h_ro_buf = &desc_[index_of(di_buffer::dblk_h)];
  dpe.dblk_v_ro_buf = &desc_[index_of(di_buffer::dblk_v)];
  dpe.dae_ro_buf = &desc_[index_of(di_buffer::dae)];
  set_slot(instance, slot);
}

void di_frame::set_slot(uint32_t instance, uint32_t slot) {
  dae.instance_id = instance;
  dpe.instance_id = instance;
  for (ro_buffer_desc& d : desc_) d.buf_idx = slot;
}

std::vector<uint32_t>& di_frame::words(di_buffer buffer) { return words_[index_of(buffer)]; }
ro_buffer_desc& di_frame::desc(di_buffer buffer) { return desc_[index_of(buffer)]; }

bool di_frame::set_word(di_buffer buffer, std::size_t byte_offset, uint32_t value) {
  std::vector<uint32_t>& w = words(buffer);
  // Offset 8 selects word 2; offset 6 is refused as unaligned, and the buffer's byte size as past
  // the end.
  if (byte_offset % 4 != 0 || byte_offset / 4 >= w.size()) return false;
  w[byte_offset / 4] = value;
  return true;
}

void di_frame::clear_words() {
  for (std::vector<uint32_t>& w : words_) std::fill(w.begin(), w.end(), 0u);
}

// The call counters carry on across a reset, so compare differences rather than absolute counts.
void di_host_reset() {
  di_regs_reset();
  register_result = 0;
}

}  // namespace cvx_host
