// clipnest answers --help and --version on its standard output without starting a window
// (run here where no window could start: an unknown platform makes the toolkit abort), and a
// write error there is its failure.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RunTool.h"

namespace {

using dbtest::runToolWith;

TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutAWindow) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string before = platform ? platform : "";
  ::setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
  const std::string version = std::string("clipnest ") + CLIPNEST_VERSION + " (database format 1; ";
  struct Case {
    const char* argument;
    std::string output;  // the start of what standard output holds, or "/dev/full"
    int status;
    std::string start;  // of standard output, or of standard error for /dev/full
  };
  const Case cases[] = {
      {"--help", "", 0, "Usage: clipnest\n  or:  clipnest --help | --version\n"},
      {"--version", "", 0, version},
      {"--help", "/dev/full", 1, "clipnest: write error: No space left on device\n"},
      {"--version", "/dev/full", 1, "clipnest: write error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const auto run = runToolWith({.output = c.output, .program = CLIPNEST_PROGRAM}, {c.argument});
    EXPECT_EQ(run.status, c.status) << c.argument << run.err;
    const std::string& shown = c.output.empty() ? run.out : run.err;
    EXPECT_EQ(shown.rfind(c.start, 0), 0u) << c.argument << ": " << shown;
    if (c.output.empty()) {
      EXPECT_EQ(run.err, "") << c.argument;
    }
  }
  platform ? ::setenv("QT_QPA_PLATFORM", before.c_str(), 1) : ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
