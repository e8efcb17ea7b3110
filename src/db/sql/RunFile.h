// Temporary run files of the sorter: sorted runs of records written one after another to a
// uniquely named file in the system's temporary folder, each record a host-order u32 length
// and its bytes. The file is removed when the RunFile goes. Writes and reads go through
// buffers of their own, so a record costs no system call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/Status.h"

namespace db::sql {

// Where one run lies in its file.
struct Run {
  uint64_t offset = 0;
  uint64_t end = 0;
};

class RunFile {
 public:
  RunFile() = default;
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile();  // closes and removes the file

  Status create();
  Status write(std::string_view record);
  Status flush();  // before the runs are read
  uint64_t size() const { return size_; }
  int descriptor() const { return descriptor_; }

 private:
  std::string path_;
  int descriptor_ = -1;
  uint64_t size_ = 0;     // written, buffered bytes included
  uint64_t flushed_ = 0;  // reached the file
  std::vector<char> buffer_;
};

// Reads the records of one run.
class RunReader {
 public:
  RunReader(const RunFile& file, const Run& run, size_t bufferSize);

  // The next record; *found false at the end of the run. It stays valid until the next call.
  Status next(std::string_view* record, bool* found);

 private:
  Status fill(size_t wanted);  // at least `wanted` bytes after `at_` in the buffer

  int descriptor_;
  uint64_t position_;  // of the next byte to read from the file
  uint64_t end_;
  std::vector<char> buffer_;
  size_t at_ = 0, filled_ = 0;
};

}  // namespace db::sql
