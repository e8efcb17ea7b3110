// Temporary run files; see RunFile.h.
#include "db/sql/RunFile.h"

#include <unistd.h>

#include <cstdlib>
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
  if (!path_.empty()) ::unlink(path_.c_str());
}

Status RunFile::create() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string pattern = (folder / "clipnest-sort-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return fileError("create");
  path_ = name.data();
  stream_ = ::fdopen(descriptor, "w+b");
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
  }
  return Status::ok();
}

Status RunFile::rewind() {
  if (std::fflush(stream_) != 0 || std::fseek(stream_, 0, SEEK_SET) != 0) return fileError("write");
  return Status::ok();
}

Status RunFile::read(Row& row, bool* found) {
  *found = false;
  for (size_t i = 0; i < row.size(); ++i) {
    int type = std::fgetc(stream_);
    if (type == EOF && i == 0 && std::feof(stream_)) return Status::ok();
    uint32_t length = 0;
    if (type == EOF || std::fread(&length, sizeof length, 1, stream_) != 1) return fileError("read");
    row[i].type = uint8_t(type);
    row[i].bytes.resize(length);
    if (std::fread(row[i].bytes.data(), 1, length, stream_) != length) return fileError("read");
  }
  *found = true;
  return Status::ok();
}

}  // namespace db::sql
