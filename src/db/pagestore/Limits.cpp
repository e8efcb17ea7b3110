// The engine's memory budgets; see Limits.h.
#include "db/pagestore/Limits.h"

namespace db {

namespace {

Limits& current() {
  static Limits limits;
  return limits;
}

}  // namespace

const Limits& limits() { return current(); }
void setLimits(const Limits& limits) { current() = limits; }

}  // namespace db
