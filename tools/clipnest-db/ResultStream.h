// A result's answer written as its rows come, so that memory stays bounded however many rows
// a statement yields.
//
// The first rows (up to kKeptRows rows or kKeptBytes of cells) are kept: a result that ends
// within them is written whole at its end, exactly as the tool always wrote results, and an
// error met among them is the whole answer. Past them, the kept rows are written (a table takes
// its column widths from them and the field names) and every later row as it comes; an error
// met then ends an answer whose rows are partly written: with --json the line closes with
// "error" after "rows" ({"fields":[...],"rows":[...],"error":{"code":N,"message":"..."}}).
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TableText.h"

namespace clipnest_db {

inline constexpr size_t kKeptRows = 10'000;
inline constexpr size_t kKeptBytes = size_t(8) << 20;

class ResultStream {
 public:
  ResultStream(bool json, std::ostream& out, std::vector<std::string> fields);
  void add(std::vector<std::string> row);
  // Whether rows have been written already (the result went past the kept rows).
  bool writing() const { return writing_; }
  // Writes what is left: the kept rows of a short result, the end of a long one.
  void finish();
  // Ends a --json answer whose rows are being written with the error.
  void endWithError(int code, const std::string& message);

 private:
  void startWriting();
  void writeJsonRow(const std::vector<std::string>& row);

  bool json_;
  std::ostream& out_;
  std::vector<std::string> fields_;
  std::vector<std::vector<std::string>> kept_;
  size_t keptBytes_ = 0;
  bool writing_ = false;
  bool firstJsonRow_ = true;
  std::optional<TableWriter> table_;
};

}  // namespace clipnest_db
