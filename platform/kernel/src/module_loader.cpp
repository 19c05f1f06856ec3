// Module loading: a module is a shared object whose imports must all resolve from the loading
// process when it is opened, with init_module/cleanup_module as entry points and its parameter
// and export tables reached through functions the module's module_init provides.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <memory>

#include <kernel/errno.h>
#include <kernel/printk.h>
#include <kernel/workqueue.h>
#include <kernel_host/kernel_host.h>

#include "internal.h"

namespace kernel_host {

// Heap record for one loaded image. The params and symbols tables are reached through the image
// itself, so these pointers must not be used after dlclose; module_unload deletes the record.
struct module {
  std::string name;
  void* handle = nullptr;
  const void* base = nullptr;  // load address of the image, to recognise what lies in it
  const kernel_param* params = nullptr;
  unsigned int param_count = 0;
  const kernel_symbol* symbols = nullptr;
  unsigned int symbol_count = 0;
};

}  // namespace kernel_host

namespace {

using kernel_host::module;

typedef int (*init_fn)(void);
typedef void (*exit_fn)(void);
typedef const kernel_param* (*params_fn)(unsigned int*);
typedef const kernel_symbol* (*symbols_fn)(unsigned int*);

std::vector<module*>& loaded() {
  static std::vector<module*> list;
  return list;
}

std::string name_from_path(const std::string& path) {
  // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is taken.
  // "/tmp/abc.so" becomes "abc"; a file called just ".so" keeps its name because the size test is
  // strict.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string suffix = ".so";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

// Maps an address to the start of the loaded object that contains it; null for an address outside
// every loaded object, such as heap memory.
const void* image_base(const void* addr) {
  Dl_info info;
  if (addr == nullptr || dladdr(addr, &info) == 0) return nullptr;
  return info.dli_fbase;
}

// A symbol defined by the image itself. dlsym on a handle also searches the image's own
// dependencies, and the C library has an init_module of its own (the system call).
void* own_symbol(void* handle, const char* name) {
  void* sym = dlsym(handle, name);
  if (sym == nullptr) return nullptr;
  struct link_map* image = nullptr;
  struct link_map* owner = nullptr;
  Dl_info info;
  // Compares link map entries: dlinfo gives the one of the opened image, dladdr1 the one of the
  // object that defines the symbol. They differ when dlsym found the name in a dependency, which
  // then counts as absent.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &image) != 0 ||
      dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0)
    return nullptr;
  return owner == image ? sym : nullptr;
}

// What must not outlive the image: charp copies held by its parameters, and work items that
// live in its static data (a real kernel would crash running them later).
void release_image_state(module* m) {
  for (unsigned int i = 0; i < m->param_count; ++i) kernel_internal::param_release(&m->params[i]);
  // With a null base, every work item outside a loaded object would compare equal in the predicate
  // below and be dropped by mistake.
  if (m->base == nullptr) return;
  std::size_t dropped = kernel_internal::work_drop_if(
      [m](const delayed_work* d) { return image_base(d) == m->base; });
  if (dropped != 0)
    printk(KERN_ERR "%s: %zu delayed work item(s) still queued at unload, dropped", m->name.c_str(), dropped);
}

const kernel_param* find_param(const module* m, const std::string& name) {
  if (m == nullptr) return nullptr;
  for (unsigned int i = 0; i < m->param_count; ++i)
    if (m->params[i].name != nullptr && name == m->params[i].name) return &m->params[i];
  return nullptr;
}

}  // namespace

namespace kernel_host {

module* module_load(const std::string& path, int* init_result, std::string* error) {
  if (init_result != nullptr) *init_result = 0;
  if (error != nullptr) error->clear();
  auto fail = [error](std::string why) -> module* {
    if (error != nullptr) *error = std::move(why);
    return nullptr;
  };

  std::string name = name_from_path(path);
  // Names must be unique even across directories. Opening the same path twice would also give the
  // same dlopen handle, so both records would share one set of static data.
  for (module* other : loaded())
    if (other->name == name) return fail(name + ": a module of this name is already loaded");

  dlerror();
  // RTLD_NOW makes an unresolved function import fail here rather than at its first call;
  // RTLD_LOCAL keeps the entry names that modules have in common from resolving against each
  // other.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return fail(why != nullptr ? why : path + ": cannot be loaded");
  }

  auto m = std::make_unique<module>();
  m->name = name;
  m->handle = handle;

  auto init = reinterpret_cast<init_fn>(own_symbol(handle, "init_module"));
  if (init == nullptr) {
    dlclose(handle);
    return fail(path + ": no init_module entry");
  }
  m->base = image_base(reinterpret_cast<const void*>(init));
  if (auto params = reinterpret_cast<params_fn>(own_symbol(handle, "tvpq_module_params")))
    m->params = params(&m->param_count);
  if (auto symbols = reinterpret_cast<symbols_fn>(own_symbol(handle, "tvpq_module_symbols")))
    m->symbols = symbols(&m->symbol_count);
  if (m->params == nullptr) m->param_count = 0;
  if (m->symbols == nullptr) m->symbol_count = 0;

  int rv = init();
  if (rv != 0) {
    if (init_result != nullptr) *init_result = rv;
    // A failed init may already have queued work or set parameters. The cleanup reads the
    // parameter table, so it has to come before dlclose.
    release_image_state(m.get());
    dlclose(handle);
    return fail(name + ": init_module failed with " + std::to_string(rv));
  }
  // Only a module whose init succeeded is listed, so a failed one can be loaded again under the
  // same name. The caller ends the module's life with module_unload.
  loaded().push_back(m.get());
  return m.release();
}

void module_unload(module* m) {
  if (m == nullptr) return;
  auto& list = loaded();
  list.erase(std::remove(list.begin(), list.end(), m), list.end());
  // The exit entry runs first, while its parameters and work items still exist; whatever it leaves
  // is then released, and only after that is the image closed. A module without its own
  // cleanup_module goes straight to the release.
  if (auto exit = reinterpret_cast<exit_fn>(own_symbol(m->handle, "cleanup_module"))) exit();
  release_image_state(m);
  dlclose(m->handle);
  delete m;
}

const std::string& module_name(const module* m) { return m->name; }

std::vector<std::string> module_param_names(const module* m) {
  std::vector<std::string> names;
  if (m == nullptr) return names;
  for (unsigned int i = 0; i < m->param_count; ++i)
    if (m->params[i].name != nullptr) names.emplace_back(m->params[i].name);
  return names;
}

int module_param_get(const module* m, const std::string& name, std::string* value) {
  const kernel_param* kp = find_param(m, name);
  if (kp == nullptr || kp->ops == nullptr || kp->ops->get == nullptr) return -ENOENT;
  std::string buffer(PARAM_TEXT_MAX, '\0');
  int n = kp->ops->get(buffer.data(), kp);
  if (n < 0) return n;
  // The getter's length cuts the 4096-byte buffer to the text: "42" returns 2 and leaves two
  // characters. The cap keeps an oversized result within the buffer.
  buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(n), PARAM_TEXT_MAX - 1));
  if (value != nullptr) *value = std::move(buffer);
  return 0;
}

int module_param_set(const module* m, const std::string& name, const std::string& value) {
  const kernel_param* kp = find_param(m, name);
  if (kp == nullptr || kp->ops == nullptr || kp->ops->set == nullptr) return -ENOENT;
  // One write bit for owner, group or others is enough: 0644 & 0222 is 0200, so the write goes
  // ahead, while 0444 gives 0 and -EPERM.
  if ((kp->perm & 0222u) == 0) return -EPERM;
  return kp->ops->set(value.c_str(), kp);
}

const void* module_export(const module* m, const std::string& name) {
  if (m == nullptr) return nullptr;
  for (unsigned int i = 0; i < m->symbol_count; ++i)
    if (m->symbols[i].name != nullptr && name == m->symbols[i].name) return m->symbols[i].addr;
  return nullptr;
}

void* module_symbol(const module* m, const std::string& name) {
  if (m == nullptr) return nullptr;
  return own_symbol(m->handle, name.c_str());
}

}  // namespace kernel_host
