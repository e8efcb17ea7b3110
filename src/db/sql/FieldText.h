// The value-to-text rule for a stored value, long values included (reassembled from
// sys$blob; empty when they cannot be read, and then *failure, when given, says why).
#pragma once

#include <string>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Tree.h"

namespace db::sql {

std::string fieldText(pagestore::DatabaseFile& file, const tree::ColumnView& value, Status* failure = nullptr);

}  // namespace db::sql
