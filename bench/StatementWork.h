// The statements the statement cases measure, each run in a fresh child process on one side
// (ours or SQLite's): the child prints a line that tells the result apart (compared between
// the sides), the seconds the statement took after the file was opened, and its peak memory.
#pragma once

#include <string>

#include "Measure.h"

namespace bench {

// What a child of work `work` on the file at `path` found.
struct StatementRun {
  std::string result;
  double seconds = 0;
  double peakMegabytes = 0;
};

// Runs `work` ("order", "group", "load", "update", "count" or "keyed"; on join files
// "join.int", "join.text", "join.three"; on the keyed statement file "key.equal", "key.range",
// "key.update", "key.delete", "order.key") for `side` ("ours" or "sqlite") in a child
// process; `rows` is the size of the work (the rows of each table).
StatementRun runStatementChild(const std::string& side, const std::string& work, const std::string& path, int64_t rows);
// The child itself (clipnest-bench --child statement SIDE WORK PATH ROWS).
int statementChild(const std::string& side, const std::string& work, const std::string& path, int64_t rows);

// The peak resident memory, in MB, of `command` (its standard output thrown away), measured
// by GNU time, which starts it with a fork of its own small process; the command must succeed.
double peakOfCommand(const std::vector<std::string>& command);

}  // namespace bench
