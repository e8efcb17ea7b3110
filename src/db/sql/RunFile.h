// Temporary run files of the sorter: rows written one after another (per field a type
// byte, a host-order u32 length and the bytes) to a uniquely named file in the system's
// temporary folder. The file is removed when its owner goes.
#pragma once

#include <cstdio>
#include <string>

#include "db/Status.h"
#include "db/sql/Row.h"

namespace db::sql {

class RunFile {
 public:
  RunFile() = default;
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile();  // closes and removes the file

  // Makes a new empty file, open for writing.
  Status create();
  Status write(const Row& row);
  // Flushes what was written and reads from the start.
  Status rewind();
  // Reads the next row; *found is false after the last one.
  Status read(Row& row, bool* found);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* stream_ = nullptr;
};

}  // namespace db::sql
