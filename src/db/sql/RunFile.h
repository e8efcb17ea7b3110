// Temporary run files of the sorter: sorted runs of rows written one after another (per
// field a type byte, a host-order u32 length and the bytes) to a uniquely named file in
// the system's temporary folder. The file is removed when the RunFile goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "db/Status.h"
#include "db/sql/Row.h"

namespace db::sql {

// Where one run lies in its file.
struct Run {
  uint64_t offset = 0;
  uint64_t rows = 0;
};

class RunFile {
 public:
  RunFile() = default;
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile();  // closes and removes the file

  Status create();
  Status write(const Row& row);
  Status flush();  // before the runs are read
  uint64_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* stream_ = nullptr;
  uint64_t size_ = 0;
};

// Reads the rows of one run.
class RunReader {
 public:
  RunReader() = default;
  RunReader(const RunReader&) = delete;
  RunReader& operator=(const RunReader&) = delete;
  ~RunReader();

  Status open(const RunFile& file, const Run& run);
  // The next row of the run into `row` (sized to the field count); *found false at its end.
  Status read(Row& row, bool* found);

 private:
  std::FILE* stream_ = nullptr;
  uint64_t left_ = 0;
};

}  // namespace db::sql
