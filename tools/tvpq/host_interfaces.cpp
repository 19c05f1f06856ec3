// The host interfaces of the media driver stand-in that scenarios can drive. A new host
// interface brings its own command source file and is listed here; the order is the order in
// which `frames` runs their per-frame callbacks.
#include "scenario.h"

namespace tvpq {

extern const host_interface pq_host_interface;  // pq_commands.cpp
extern const host_interface ldim_host_interface;  // ldim_commands.cpp
extern const host_interface di_host_interface;  // di_commands.cpp
extern const host_interface tmo_host_interface;  // tmo_commands.cpp

namespace {

const host_interface* const all_interfaces[] = {
    &frc_host_interface,
    &pq_host_interface,
    &ldim_host_interface,
    &di_host_interface,
    &tmo_host_interface,
};

}  // namespace

std::span<const host_interface* const> host_interfaces() { return all_interfaces; }

}  // namespace tvpq
