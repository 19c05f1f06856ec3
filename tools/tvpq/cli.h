// The command line of the simulator, callable in-process so that tests see its output and
// exit status.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tvpq {

// args are the words after the program name. Returns the exit status: 0 success, 1 a bad
// scenario line or a failed module load, 2 a usage error.
int cli_main(const std::vector<std::string>& args, const std::string& default_modules_dir, std::ostream& out,
             std::ostream& err);

}  // namespace tvpq
