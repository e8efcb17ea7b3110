// Temporary run files of the sorter: sorted runs of records written one after another to a
// temporary file of the file layer (FileLayer.h: nothing of it is left behind once it is
// closed, whatever happens to the process), each record a host-order u32 length and its
// bytes. Writes and reads go through buffers of their own, so a record costs no file call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/FileLayer.h"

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
  ~RunFile();  // closes the file, which removes it

  Status create();
  Status write(std::string_view record);
  Status flush();  // before the runs are read
  uint64_t size() const { return size_; }
  pagestore::File& file() const { return *file_; }

 private:
  std::unique_ptr<pagestore::File> file_;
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

  pagestore::File* file_;
  uint64_t position_;  // of the next byte to read from the file
  uint64_t end_;
  std::vector<char> buffer_;
  size_t at_ = 0, filled_ = 0;
};

}  // namespace db::sql
