// Scenarios built into the simulator, runnable by name.
#pragma once
#include <span>
#include <string>

namespace tvpq {

struct builtin_scenario {
  const char* name;
  const char* description;  // one line
  const char* text;
};

std::span<const builtin_scenario> builtin_scenarios();
// Null when no built-in scenario has that name.
const builtin_scenario* find_builtin(const std::string& name);

}  // namespace tvpq
