// Names of part-made files; see PartialNames.h.
#include "db/pagestore/PartialNames.h"

#include <random>

namespace db::pagestore {

std::string partialNameFor(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr size_t kNameMax = 255;  // bytes in one file name, on every common file system
  constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix = ".partial-";
  for (int i = 0; i < 8; ++i) suffix += kLetters[random() % 36];
  return "." + name.substr(0, kNameMax - 1 - suffix.size()) + suffix;
}

std::string partialPathFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return partialNameFor(path);
  return path.substr(0, slash + 1) + partialNameFor(path.substr(slash + 1));
}

}  // namespace db::pagestore
