// Module parameter types: text in with the matching kstrto* parser (base detected from the
// text), text out in decimal, "Y"/"N" for bool, the text itself or "(null)" for charp.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <kernel/errno.h>
#include <kernel/kstrtox.h>
#include <kernel/module.h>
#include <kernel/slab.h>
#include <kernel/string.h>

#include "internal.h"

namespace {

// Copies this layer made for charp parameters, by parameter variable; only these are freed
// when the parameter is set again or its module goes away.
std::unordered_map<void*, char*>& charp_copies() {
  static std::unordered_map<void*, char*> copies;
  return copies;
}

// Parses into a local first, so a rejected text leaves the variable unchanged: "300" for a byte
// gives -ERANGE. Base 0 lets the text choose, so "0x10" stores 16 and "010" stores 8.
template <typename T, int (*parse)(const char*, unsigned int, T*)>
int set_number(const char* val, const kernel_param* kp) {
  if (val == nullptr) return -EINVAL;
  T v;
  int rv = parse(val, 0, &v);
  if (rv < 0) return rv;
  *static_cast<T*>(kp->arg) = v;
  return 0;
}

int get_byte(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%hhu", *static_cast<unsigned char*>(kp->arg)); }
int get_short(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%hd", *static_cast<short*>(kp->arg)); }
int get_ushort(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%hu", *static_cast<unsigned short*>(kp->arg)); }
int get_int(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%d", *static_cast<int*>(kp->arg)); }
int get_uint(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%u", *static_cast<unsigned int*>(kp->arg)); }
int get_long(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%ld", *static_cast<long*>(kp->arg)); }
int get_ulong(char* b, const kernel_param* kp) { return scnprintf(b, PARAM_TEXT_MAX, "%lu", *static_cast<unsigned long*>(kp->arg)); }

int set_bool(const char* val, const kernel_param* kp) {
  // A bare parameter name (no value) means "set", as on the kernel command line.
  if (val == nullptr) val = "1";
  bool v;
  // Only a null pointer counts as a bare name; an empty text reaches kstrtobool and gives -EINVAL.
  int rv = kstrtobool(val, &v);
  if (rv < 0) return rv;
  *static_cast<bool*>(kp->arg) = v;
  return 0;
}

int get_bool(char* b, const kernel_param* kp) {
  return scnprintf(b, PARAM_TEXT_MAX, "%c", *static_cast<bool*>(kp->arg) ? 'Y' : 'N');
}

// Longest accepted text without its terminator: 1024 characters pass, 1025 give -ENOSPC. An
// accepted text therefore fits whole in the PARAM_TEXT_MAX buffer of get_charp.
constexpr std::size_t charp_max = 1024;

int set_charp(const char* val, const kernel_param* kp) {
  if (val == nullptr) return -EINVAL;
  if (std::strlen(val) > charp_max) return -ENOSPC;
  // The copy is made before the old text is freed, so a failed allocation keeps the old value.
  char* copy = kstrdup(val, GFP_KERNEL);
  if (copy == nullptr) return -ENOMEM;
  char** slot = static_cast<char**>(kp->arg);
  auto& copies = charp_copies();
  auto it = copies.find(kp->arg);
  // Frees the old text only if the variable still points to the copy recorded here. The initial
  // value may be a string literal in the image, and the module may have repointed the variable;
  // neither may go to kfree.
  if (it != copies.end() && it->second == *slot) kfree(*slot);
  *slot = copy;
  copies[kp->arg] = copy;
  return 0;
}

int get_charp(char* b, const kernel_param* kp) {
  const char* v = *static_cast<char**>(kp->arg);
  return scnprintf(b, PARAM_TEXT_MAX, "%s", v != nullptr ? v : "(null)");
}

}  // namespace

extern "C" {
const struct kernel_param_ops param_ops_byte = {set_number<unsigned char, kstrtou8>, get_byte};
const struct kernel_param_ops param_ops_short = {set_number<short, kstrtos16>, get_short};
const struct kernel_param_ops param_ops_ushort = {set_number<unsigned short, kstrtou16>, get_ushort};
const struct kernel_param_ops param_ops_int = {set_number<int, kstrtoint>, get_int};
const struct kernel_param_ops param_ops_uint = {set_number<unsigned int, kstrtouint>, get_uint};
const struct kernel_param_ops param_ops_long = {set_number<long, kstrtol>, get_long};
const struct kernel_param_ops param_ops_ulong = {set_number<unsigned long, kstrtoul>, get_ulong};
const struct kernel_param_ops param_ops_bool = {set_bool, get_bool};
// param_release recognises charp parameters by the address of this object.
const struct kernel_param_ops param_ops_charp = {set_charp, get_charp};
}

namespace kernel_internal {

void param_release(const kernel_param* kp) {
  if (kp->ops != &param_ops_charp) return;
  auto& copies = charp_copies();
  auto it = copies.find(kp->arg);
  if (it == copies.end()) return;
  char** slot = static_cast<char**>(kp->arg);
  // The variable lives in the image, so this has to run before dlclose. A pointer the module has
  // since changed is left alone.
  if (*slot == it->second) {
    kfree(*slot);
    *slot = nullptr;
  }
  // The key is the variable's address. A later image may be mapped at the same place, and a stale
  // entry could then be taken for its own copy.
  copies.erase(it);
}

}  // namespace kernel_internal
