// Timing and reporting: a failure that ends the benchmarks, the median of repeated runs,
// running both sides alternately, and the result lines ("NAME ratio=R" with both medians)
// gathered into the table printed at the end.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A benchmark whose two sides disagree, or whose work failed: the run ends with it.
class BenchFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws BenchFailure with `what` unless `condition` holds.
void require(bool condition, const std::string& what);

// The seconds `work` takes.
double seconds(const std::function<void()>& work);
double median(std::vector<double> values);

struct Medians {
  double ours = 0;
  double sqlite = 0;
};

// Runs each side `rounds` times, alternating: ours first in even rounds, SQLite first in odd
// ones. Each function returns the seconds (or other measure) of one run.
Medians alternate(int rounds, const std::function<double()>& ours, const std::function<double()>& sqlite);

struct Figure {
  std::string name;
  double ours = 0;
  std::optional<double> sqlite;  // none for a case without a peer
  std::string unit;              // "s", "ms" or "MB": the values are in that unit
  std::string target;            // as the table shows it; empty for a figure given for reference
  bool met = false;
};

class Results {
 public:
  // Prints the result line of the figure and keeps it for the table.
  void add(const Figure& figure);
  // Every figure as a Markdown table, with the machine it ran on.
  void printTable() const;
  bool allMet() const;

 private:
  std::vector<Figure> figures_;
};

// The figure of a case compared by ratio: ours / SQLite's medians, in seconds.
Figure ratioFigure(const std::string& name, const Medians& medians, double targetRatio);

}  // namespace bench
