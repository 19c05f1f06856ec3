// Module entry points, parameters and exported symbols.
//
// module_init/module_exit name the load and unload functions. module_param makes a static
// variable readable and writable by name as text. EXPORT_SYMBOL makes a function or object
// available to the host by name. Parameters and exports are kept in tables inside the module
// image, so loading a module is all it takes for the host to find them.
#pragma once
#include <type_traits>

#include <kernel/types.h>

struct kernel_param;

struct kernel_param_ops {
  // Parses val into the parameter; 0 or a negative error number.
  int (*set)(const char* val, const struct kernel_param* kp);
  // Writes the value as text (no newline) into buffer, which holds PARAM_TEXT_MAX bytes;
  // returns the length.
  int (*get)(char* buffer, const struct kernel_param* kp);
};

#define PARAM_TEXT_MAX 4096

struct kernel_param {
  const char* name;
  const struct kernel_param_ops* ops;
  unsigned int perm;
  void* arg;
};

struct kernel_symbol {
  const char* name;
  const void* addr;
};

extern "C" {
extern const struct kernel_param_ops param_ops_byte;
extern const struct kernel_param_ops param_ops_short;
extern const struct kernel_param_ops param_ops_ushort;
extern const struct kernel_param_ops param_ops_int;
extern const struct kernel_param_ops param_ops_uint;
extern const struct kernel_param_ops param_ops_long;
extern const struct kernel_param_ops param_ops_ulong;
extern const struct kernel_param_ops param_ops_bool;
extern const struct kernel_param_ops param_ops_charp;
}

typedef unsigned char param_type_byte;
typedef short param_type_short;
typedef unsigned short param_type_ushort;
typedef int param_type_int;
typedef unsigned int param_type_uint;
typedef long param_type_long;
typedef unsigned long param_type_ulong;
typedef bool param_type_bool;
typedef char* param_type_charp;

#define TVPQ_TABLE_ENTRY(sec) __attribute__((used, section(sec), aligned(sizeof(void*))))

#define module_param_named(name, value, type, perm)                                          \
  static_assert(std::is_same_v<std::remove_cv_t<decltype(value)>, param_type_##type>,       \
                "module_param type does not match the variable");                           \
  static const struct kernel_param tvpq_param_##name TVPQ_TABLE_ENTRY("tvpq_param") = {      \
      #name, &param_ops_##type, (perm), (void*)&(value)}

#define module_param(name, type, perm) module_param_named(name, name, type, perm)
#define MODULE_PARM_DESC(name, text)

#define EXPORT_SYMBOL(sym)                                                                   \
  static const struct kernel_symbol tvpq_ksym_##sym TVPQ_TABLE_ENTRY("tvpq_ksymtab") = {     \
      #sym, (const void*)&(sym)}
#define EXPORT_SYMBOL_GPL(sym) EXPORT_SYMBOL(sym)

#define MODULE_LICENSE(text)
#define MODULE_AUTHOR(text)
#define MODULE_DESCRIPTION(text)
#define MODULE_VERSION(text)
#define MODULE_SOFTDEP(text)

// The tables' bounds come from the linker; a module without entries has none (null).
#define TVPQ_MODULE_TABLES                                                                   \
  extern "C" {                                                                               \
  extern const struct kernel_param __start_tvpq_param[] __attribute__((weak, visibility("hidden"))); \
  extern const struct kernel_param __stop_tvpq_param[] __attribute__((weak, visibility("hidden")));  \
  extern const struct kernel_symbol __start_tvpq_ksymtab[] __attribute__((weak, visibility("hidden"))); \
  extern const struct kernel_symbol __stop_tvpq_ksymtab[] __attribute__((weak, visibility("hidden")));  \
  const struct kernel_param* tvpq_module_params(unsigned int* count) {                       \
    *count = __start_tvpq_param ? (unsigned int)(__stop_tvpq_param - __start_tvpq_param) : 0u; \
    return __start_tvpq_param;                                                               \
  }                                                                                          \
  const struct kernel_symbol* tvpq_module_symbols(unsigned int* count) {                     \
    *count = __start_tvpq_ksymtab ? (unsigned int)(__stop_tvpq_ksymtab - __start_tvpq_ksymtab) : 0u; \
    return __start_tvpq_ksymtab;                                                             \
  }                                                                                          \
  }

#define module_init(fn)                                                                      \
  TVPQ_MODULE_TABLES                                                                         \
  extern "C" int init_module(void) { return fn(); }
#define module_exit(fn) \
  extern "C" void cleanup_module(void) { fn(); }
