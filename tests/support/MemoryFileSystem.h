// A file system held in memory, for the fuzz targets and for tests that run a workload many
// times: every database file, journal and temporary file of one run lives in a map, so a run
// costs no disk traffic and leaves nothing behind. Files grow to at most kMaxFileSize; a larger size fails as a full disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/pagestore/FileLayer.h"

namespace testsupport {

class MemoryFileSystem final : public db::pagestore::FileSystem {
 public:
  static constexpr uint64_t kMaxFileSize = 64ull << 20;

  struct Contents {
    std::vector<uint8_t> bytes;
    bool locked = false;
  };

  void put(const std::string& path, std::vector<uint8_t> bytes);
  // The bytes of a file; empty when there is none.
  std::vector<uint8_t> get(const std::string& path) const;
  // Whether `path` names the file of `contents`.
  bool holds(const std::string& path, const Contents* contents) const;

  db::Status open(const std::string& path, db::pagestore::OpenMode mode,
                  std::unique_ptr<db::pagestore::File>& out) override;
  db::Status createTemporary(std::unique_ptr<db::pagestore::File>& out) override;
  db::Status remove(const std::string& path) override;
  db::Status rename(const std::string& from, const std::string& to) override;
  db::Status exists(const std::string& path, bool* found) override;
  db::Status syncDirectoryOf(const std::string& path) override;

 private:
  std::map<std::string, std::shared_ptr<Contents>> files_;
};

}  // namespace testsupport
