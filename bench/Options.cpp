// The command line; see Options.h.
#include "Options.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

namespace {

const std::vector<std::string> kCases = {"save",   "open",   "search", "search.first", "crossover", "sort",
                                         "memory", "growth", "window", "backup", "statements",
                                         "memory.statements", "joins", "keys"};

const char* kUsage =
    "usage: clipnest-bench [--rounds N] [--quick] [--million] [--up-to N] [--folder DIR] [--keep] [CASE ...]\n"
    "cases: save open search search.first crossover sort memory growth window backup statements memory.statements joins keys\n"
    "       (all by default)";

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
    } else if (argument == "--up-to" && hasValue) {
      options.upTo = std::atoll(argv[++i]);
      require(options.upTo > 0, kUsage);
    } else if (argument == "--million") {
      options.million = true;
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

std::vector<int64_t> Context::growthSizes() const {
  std::vector<int64_t> sizes;
  for (int64_t full : {int64_t(1000), int64_t(10000), int64_t(100000), int64_t(400000), int64_t(1000000)}) {
    if ((full == 1000000 && !options.million) || full > options.upTo) continue;
    if (sizes.empty() || sizes.back() != amount(full)) sizes.push_back(amount(full));
  }
  return sizes;
}

}  // namespace bench
