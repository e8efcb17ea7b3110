// TMPDIR overrides and folder counts for tests; see TemporaryFolder.h.
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>

namespace dbtest {

// Redirects TMPDIR while an object lives and puts the earlier state back on destruction, so
// overlapping overrides must end in reverse order.
TemporaryFolderOverride::TemporaryFolderOverride(const std::string& folder) {
  const char* previous = std::getenv("TMPDIR");
  // Kept apart from the text, so a variable that was set but empty is not unset afterwards.
  hadPrevious_ = previous != nullptr;
  if (hadPrevious_) previous_ = previous;
  ::setenv("TMPDIR", folder.c_str(), 1);
}

TemporaryFolderOverride::~TemporaryFolderOverride() {
  if (hadPrevious_) {
    ::setenv("TMPDIR", previous_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

size_t entryCount(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace dbtest
