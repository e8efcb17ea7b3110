// Temporary run files; see RunFile.h.
#include "db/sql/RunFile.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace db::sql {

namespace {

Status fileError(const std::string& what) {
  return Status::error(db::code::kWrite, "Unable to " + what + " a temporary sort file");
}

}  // namespace

RunFile::~RunFile() {
  if (stream_) std::fclose(stream_);
  // path_ is set only once mkstemp has made the file, so a RunFile whose create() failed before
  // that, or was never called, removes nothing.
  if (!path_.empty()) ::unlink(path_.c_str());
}

Status RunFile::create() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string pattern = (folder / "clipnest-sort-XXXXXX").string();
  // mkstemp writes the unique name over the X's in place, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return fileError("create");
  // Stored before fdopen, so that the destructor removes the file even when no stream can be made
  // for it.
  path_ = name.data();
  stream_ = ::fdopen(descriptor, "wb");
  if (!stream_) {
    ::close(descriptor);
    return fileError("create");
  }
  return Status::ok();
}

Status RunFile::write(const Row& row) {
  for (const Value& value : row) {
    uint32_t length = uint32_t(value.bytes.size());
    if (std::fputc(value.type, stream_) == EOF || std::fwrite(&length, sizeof length, 1, stream_) != 1 ||
        std::fwrite(value.bytes.data(), 1, length, stream_) != length) {
      return fileError("write");
    }
    // Counts what was written, so size() taken before a run's first row is the offset
    // RunReader::open needs. A row of a 4-byte integer and "abc" adds (1 + 4 + 4) + (1 + 4 + 3) =
    // 17.
    size_ += 1 + sizeof length + length;
  }
  return Status::ok();
}

// RunReader opens the path with a stream of its own and would not see bytes still waiting in this
// stream's buffer.
Status RunFile::flush() { return std::fflush(stream_) == 0 ? Status::ok() : fileError("write"); }

RunReader::~RunReader() {
  if (stream_) std::fclose(stream_);
}

Status RunReader::open(const RunFile& file, const Run& run) {
  // Each reader has its own stream and so its own position, which lets several runs of one file be
  // read in turns.
  stream_ = std::fopen(file.path().c_str(), "rb");
  if (!stream_ || ::fseeko(stream_, off_t(run.offset), SEEK_SET) != 0) return fileError("read");
  left_ = run.rows;
  return Status::ok();
}

Status RunReader::read(Row& row, bool* found) {
  *found = left_ > 0;
  if (!*found) return Status::ok();
  // Runs carry no end mark; only this count keeps the reader from going on into the next run.
  --left_;
  // The file holds no field count either: the size of `row` decides how many values are read, and
  // must equal that of the rows written.
  for (Value& value : row) {
    int type = std::fgetc(stream_);
    uint32_t length = 0;
    if (type == EOF || std::fread(&length, sizeof length, 1, stream_) != 1) return fileError("read");
    value.type = uint8_t(type);
    value.bytes.resize(length);
    if (std::fread(value.bytes.data(), 1, length, stream_) != length) return fileError("read");
  }
  return Status::ok();
}

}  // namespace db::sql
