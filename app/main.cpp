// cityrun: the game's command line (see app/lib/cli.h and `cityrun --help`).

#include <iostream>
#include <string>
#include <vector>

#include "app/lib/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return cr::cli::run(args, std::cout, std::cerr);
}
