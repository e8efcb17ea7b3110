// The command line; see Options.h.
#include "Options.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

const std::vector<std::string> kCases = {"save", "open", "search", "sort", "memory", "window"};

const char* kUsage = "usage: clipnest-bench [--rounds N] [--quick] [--folder DIR] [--keep] [CASE ...]\n"
                     "cases: save open search sort memory window (all by default)";

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--rounds" && hasValue) {
      options.rounds = std::atoi(argv[++i]);
      require(options.rounds > 0, kUsage);
    } else if (argument == "--folder" && hasValue) {
      options.folder = argv[++i];
    } else if (argument == "--quick") {
      options.quick = true;
    } else if (argument == "--keep") {
      options.keep = true;
    } else {
      require(std::find(kCases.begin(), kCases.end(), argument) != kCases.end(), kUsage);
      options.cases.push_back(argument);
    }
  }
  if (options.cases.empty()) options.cases = kCases;
  return options;
}

}  // namespace bench
