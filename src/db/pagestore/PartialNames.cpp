// Names of part-made files; see PartialNames.h.
#include "db/pagestore/PartialNames.h"

#include <algorithm>
#include <random>

namespace db::pagestore {

namespace {

constexpr std::string_view kMark = ".partial-";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 8;

}  // namespace

std::string partialNameFor(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr size_t kNameMax = 255;  // bytes in one file name, on every common file system
  std::string suffix(kMark);
  for (size_t i = 0; i < kRandomLetters; ++i) suffix += kLetters[random() % kLetters.size()];
  return "." + name.substr(0, kNameMax - 1 - suffix.size()) + suffix;
}

std::string partialPathFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return partialNameFor(path);
  return path.substr(0, slash + 1) + partialNameFor(path.substr(slash + 1));
}

bool isPartialName(std::string_view name) {
  const size_t suffix = kMark.size() + kRandomLetters;
  if (name.size() < 2 + suffix || name.front() != '.') return false;
  const std::string_view letters = name.substr(name.size() - kRandomLetters);
  return name.substr(name.size() - suffix, kMark.size()) == kMark &&
         std::all_of(letters.begin(), letters.end(), [](char c) { return kLetters.find(c) != std::string_view::npos; });
}

}  // namespace db::pagestore
