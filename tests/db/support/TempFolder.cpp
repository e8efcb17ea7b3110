// Temporary folders for tests; see TempFolder.h.
#include "support/TempFolder.h"

#include <cstdlib>
#include <vector>

namespace db::testing {

// Makes a unique folder that lasts as long as its object, and can redirect TMPDIR for a scope,
// putting the former value back afterwards. Nested overrides must end in reverse order of
// creation.
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "clipnest-test-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  path_ = ::mkdtemp(name.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

size_t TempFolder::entryCount() const {
  size_t count = 0;
  // Counts direct entries; the contents of subfolders are not included.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++count;
  return count;
}

TemporaryFolderOverride::TemporaryFolderOverride(const std::filesystem::path& folder) {
  const char* previous = std::getenv("TMPDIR");
  // Kept apart from the text, so that an unset variable is later unset again and not left empty.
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

}  // namespace db::testing
