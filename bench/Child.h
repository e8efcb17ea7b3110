// Running this program again as a child process (clipnest-bench --child …), to measure what
// a fresh process needs: its standard output and its peak resident memory.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  std::string output;
  double peakMegabytes = 0;
};

// Runs clipnest-bench --child with `arguments`, through `launcher` when one is given (say,
// taskset -c 0); throws BenchFailure when it fails. The child ends its output with the line
// printed by printPeakMemory().
// Runs `words` (the program first, found on PATH unless it is a path) and gives what it wrote
// on `captured` (standard output or standard error; standard output goes to /dev/null when it is
// not the one); throws BenchFailure, naming `what`, when it cannot start or fails.
std::string runCapturing(std::vector<std::string> words, int captured, const std::string& what);

ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {});

// In the child: prints the peak resident memory of this process. (The parent cannot take it
// from the child's resource usage, which counts the parent's memory too when the child was
// started with a shared address space before it ran this program.)
void printPeakMemory();

}  // namespace bench
