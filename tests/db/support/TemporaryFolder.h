// Pointing the system temporary folder (TMPDIR) elsewhere for a test, and counting what a
// folder holds, to watch the engine's temporary files come and go.
#pragma once

#include <cstddef>
#include <string>

namespace dbtest {

class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const std::string& folder);
  ~TemporaryFolderOverride();
  TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
  TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

 private:
  std::string previous_;
  bool hadPrevious_;
};

size_t entryCount(const std::string& folder);

}  // namespace dbtest
