// The engine's memory budgets. Each one bounds what a part of the engine keeps in memory;
// past it the part lets go of what it needs least, or moves what it must keep to a temporary
// file (through the file layer, FileLayer.h). A process holds about the sum of them, whatever
// the size of the file or of a statement's result.
#pragma once

#include <cstddef>

namespace db {

struct Limits {
  // The records an ORDER BY or GROUP BY keeps in memory; beyond them it writes sorted runs
  // to a temporary file and merges them.
  size_t sortBytes = size_t(4) << 20;
  // The changed pages a write transaction keeps in memory; beyond them the least recently
  // used wait in a temporary file until the commit or rollback (never in the database).
  size_t changedPageBytes = size_t(24) << 20;
};

// The budgets in force for sorts and transactions begun from now on.
const Limits& limits();
// Sets them for the whole process; tests lower them to reach the spill paths with small data.
void setLimits(const Limits& limits);

}  // namespace db
