// Where each predicate of a condition is tested. A predicate with a literal belongs to its
// column's table. A comparison of columns of two FROM tables belongs to the later one, with
// the earlier column's current value as its literal (the operator mirrored when the later
// column stands on the right); the right-hand column is found only through its qualifier.
// A comparison whose right-hand column has no qualifier, names no FROM table or the same
// table as the left, counts as true. Outside SELECT a right-hand identifier is literal text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/sql/Catalog.h"
#include "db/sql/Filter.h"
#include "db/sql/JoinSource.h"
#include "db/sql/Statement.h"

namespace db::sql {

struct Level {
  std::shared_ptr<const TableInfo> table;
  std::string alias;
};

// The level whose alias or table name is `qualifier` (ignoring case), if any.
std::optional<size_t> findLevel(const std::vector<Level>& levels, const std::string& qualifier);

// Finds a column by its qualifier, or unqualified in the one FROM table that has it:
// 205 "Ambiguous column reference: " or 206 "Unknown column: " and the name otherwise.
Status resolveColumn(const std::vector<Level>& levels, const ColumnName& name, FieldRef& out);

class ConditionPlan {
 public:
  ConditionPlan() = default;  // no condition: every row passes
  // Resolves the left-hand columns (205 and 206 as above) and places every predicate.
  static Status place(const Condition& condition, const std::vector<Level>& levels, bool columnOperands,
                      ConditionPlan& out);

  Filter filterFor(size_t level) const;
  std::vector<LiteralBinding> bindings() const;
  bool empty() const { return predicates_.empty(); }  // every row passes

 private:
  struct Placed {
    bool alwaysTrue = false;
    size_t level = 0;
    BoundPredicate predicate;
    std::optional<FieldRef> literalSource;
    bool sourceExists = false;
  };
  std::vector<Placed> predicates_;
  std::vector<Condition::Link> links_;
};

}  // namespace db::sql
