// Links between the parts of the kernel stand-in that are not part of either interface.
#pragma once
#include <cstddef>
#include <functional>

struct delayed_work;
struct kernel_param;

namespace kernel_internal {

// One clock tick, running the work that falls due on it.
void clock_tick();
// Takes pending work items off the queue without running them (used when a module image
// goes away while its work is still queued); returns how many.
std::size_t work_drop_if(const std::function<bool(const delayed_work*)>& pred);
// Frees a charp copy this layer made for the parameter, before its module image goes away.
void param_release(const kernel_param* kp);

}  // namespace kernel_internal
