// The host simulator: loads modules into the kernel and host stand-ins and replays scenarios.
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tvpq::cli_main(args, TVPQ_MODULE_DIR, std::cout, std::cerr);
}
