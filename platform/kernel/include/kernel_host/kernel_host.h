// The host side of the kernel stand-in: what the simulator and the tests use to watch and drive
// what modules do with the kernel (log, heap, clock and work, module loading).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <kernel/module.h>

namespace kernel_host {

// ---- log ------------------------------------------------------------------------------------
// Every printk line is kept (until log_clear) and, when a sink is set, handed to it as well.
void log_set_sink(std::function<void(std::string_view line)> sink);
const std::vector<std::string>& log_lines();
void log_clear();
// True when some kept line equals text exactly.
bool log_contains(std::string_view text);

// ---- heap -----------------------------------------------------------------------------------
// Allocations (kmalloc, kzalloc, kcalloc, kstrdup, vmalloc, vzalloc) counted since start;
// every request counts, also one that fails.
std::size_t alloc_count();
// Blocks not yet freed.
std::size_t alloc_live();
// The next n allocations succeed, every one after fails; -1 lets all succeed.
void alloc_fail_after(long n);

// ---- clock and work -------------------------------------------------------------------------
// Moves jiffies forward by n ticks, one at a time, running each delayed work item as it
// falls due.
void jiffies_advance(unsigned long n);
void jiffies_set(unsigned long value);
// Pending delayed work items.
std::size_t work_pending_count();

// ---- modules --------------------------------------------------------------------------------
struct module;

// Loads a module image, resolving every import now, then runs its init entry. A null result
// means the image could not be loaded (error says why) or its init failed (init_result holds
// the failure; the image is unloaded again, as the kernel does).
module* module_load(const std::string& path, int* init_result, std::string* error);
// Runs the exit entry and unloads the image; its static state is gone afterwards.
void module_unload(module* m);
const std::string& module_name(const module* m);

// Module parameters by name, read and written as text.
std::vector<std::string> module_param_names(const module* m);
// 0 and the value text, or -ENOENT.
int module_param_get(const module* m, const std::string& name, std::string* value);
// 0, -ENOENT for an unknown name, -EPERM for a read-only parameter, or the parser's error.
int module_param_set(const module* m, const std::string& name, const std::string& value);

// Symbols the module exported with EXPORT_SYMBOL; null when not exported.
const void* module_export(const module* m, const std::string& name);
// Any symbol of the image (for tests that inspect module state); null when absent.
void* module_symbol(const module* m, const std::string& name);

}  // namespace kernel_host
