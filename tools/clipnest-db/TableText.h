// The tool's answer to a SELECT without --json: the field names, a line of dashes and one
// line per row, each column as wide as its widest cell among the rows its widths are taken
// from (see ResultStream.h). Cells are shown so that every row stays
// on one line and says exactly what is stored: a line feed as \n, a tab as \t, a backslash as
// \\, other control characters and bytes that are not part of valid UTF-8 as \xHH, and C1
// controls and bidirectional controls (U+202A-U+202E, U+2066-U+2069) as \uHHHH.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace clipnest_db {

// A table written as its rows come: the widths are those of the field names and the first rows
// (written at once); a later row is written in those widths, a wider cell whole.
class TableWriter {
 public:
  TableWriter(std::ostream& out, const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& firstRows);
  void add(const std::vector<std::string>& row);

 private:
  std::ostream& out_;
  std::vector<size_t> widths_;
};

}  // namespace clipnest_db
