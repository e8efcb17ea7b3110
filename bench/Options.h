// The command line of clipnest-bench and what every case works with: the options, the
// folder the benchmark files go to, the data set and the results gathered so far.
//
//   clipnest-bench [--rounds N] [--quick] [--million] [--up-to N] [--folder DIR] [--keep] [CASE ...]
//
// CASE is save, open, search, search.first, sort, memory, growth, window, backup, statements,
// memory.statements, joins or keys; without any, all run in that order. --quick runs every case on a
// fiftieth of its data (a smoke test, not a measurement). --million adds 1,000,000 records to
// the sizes of search.first, growth, statements, memory.statements and keys (some 10 GB of files);
// --up-to N leaves out their sizes above N records. Files go to a new folder under $TMPDIR (or under DIR, made
// when missing), removed at the end unless --keep; with both --folder and --keep, DIR itself
// holds them, and a later run reuses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Data.h"
#include "Measure.h"

namespace bench {

struct Options {
  std::vector<std::string> cases;
  int rounds = 5;
  bool quick = false;
  bool million = false;
  int64_t upTo = INT64_MAX;  // the largest size of the growth cases
  bool keep = false;
  std::string folder;
};

// Throws BenchFailure with the usage on a bad command line.
Options parseOptions(int argc, char** argv);

struct Context {
  Options options;
  std::string folder;  // made for this run
  DataSet data;
  Results results;

  std::string path(const std::string& name) const { return folder + "/" + name; }
  // A case's amount of data: the full one, or a fiftieth of it with --quick.
  int64_t amount(int64_t full) const { return options.quick ? std::max<int64_t>(full / 50, 200) : full; }
  // The record counts the growth cases run at, each as amount() makes it, smallest first.
  std::vector<int64_t> growthSizes() const;
};

}  // namespace bench
