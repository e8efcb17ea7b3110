// DatabaseRecord: the (column name, text) pairs of a row to insert. A new name goes to the
// front, so the pairs stand in the reverse order of first setting; that is the order of
// the items in the row written from them.
#include <algorithm>

#include "db/Database.h"
#include "db/sql/TextCompare.h"

namespace db {

namespace {

template <typename Pairs>
auto findName(Pairs& pairs, const std::string& name) {
  return std::find_if(pairs.begin(), pairs.end(),
                      [&](const auto& pair) { return sql::equalsIgnoringCase(pair.first, name); });
}

}  // namespace

void DatabaseRecord::Column(const std::string& name, const std::string& text) {
  auto pair = findName(pairs_, name);
  if (pair != pairs_.end()) {
    pair->second = text;
  } else {
    pairs_.insert(pairs_.begin(), {name, text});
  }
}

std::optional<std::string> DatabaseRecord::Column(const std::string& name) const {
  auto pair = findName(pairs_, name);
  if (pair == pairs_.end()) return std::nullopt;
  return pair->second;
}

}  // namespace db
