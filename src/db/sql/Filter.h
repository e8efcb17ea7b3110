// Conditions as they are tested on rows: predicates bound to a column id of one table, with
// their literal read once in every form a stored type may need, and the right-nested chain
// of AND and OR in which a predicate that does not concern the table counts as true.
// Testing reads the columns of the row in place and allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/Conversions.h"
#include "db/sql/Statement.h"
#include "db/tree/Tree.h"

namespace db::sql {

struct Literal {
  std::string text;
  int64_t integer = 0;  // by the integer rule: outside every column's range when it is too large for one
  double number = 0;    // by Val
  float single = 0;     // by Val, rounded as a float column stores it
  std::optional<Triple> date, time;

  void assign(std::string newText);
  // The text of a whole number, read in every form without parsing it: a number's digits make
  // no date or time.
  void assignWholeNumber(int64_t value);
};

struct BoundPredicate {
  uint8_t column = 0;
  bool absent = false;  // the table has no such column: every row reads it as NULL
  CompareOp op = CompareOp::Equal;
  Literal literal;

  // The predicate's result for a row whose item for `column` is `value` (type 0: none).
  bool test(const tree::ColumnView& value) const;
};

class Filter {
 public:
  static constexpr int kTrue = -1;  // a step that counts as true

  Filter() = default;  // accepts every row
  // Adds the next predicate of the chain, or kTrue, joined to the rest by `link`.
  void addPredicate(BoundPredicate predicate, Condition::Link link);
  void addTrue(Condition::Link link);

  // Whether the row passes: `row.column(id)` gives its column `id` (a tree cursor on the row,
  // or a row read in place).
  template <typename Row>
  bool accepts(const Row& row) const;
  size_t predicateCount() const { return predicates_.size(); }
  BoundPredicate& predicate(size_t index) { return predicates_[index]; }
  const BoundPredicate& predicate(size_t index) const { return predicates_[index]; }
  // The predicates every accepted row satisfies: those the chain joins to the rest by AND
  // alone (p AND q OR r: p only), by index.
  std::vector<size_t> implied() const;
  // The columns the predicates read.
  std::vector<uint8_t> columns() const {
    std::vector<uint8_t> read;
    for (const BoundPredicate& predicate : predicates_)
      if (!predicate.absent) read.push_back(predicate.column);
    return read;
  }

 private:
  struct Step {
    int predicate;
    Condition::Link link;  // to the steps after this one
  };
  std::vector<BoundPredicate> predicates_;
  std::vector<Step> steps_;
};

template <typename Row>
bool Filter::accepts(const Row& row) const {
  if (predicates_.empty()) return true;
  for (size_t i = 0;; ++i) {
    const Step& step = steps_[i];
    bool result = true;
    if (step.predicate != kTrue) {
      const BoundPredicate& predicate = predicates_[size_t(step.predicate)];
      result = predicate.test(predicate.absent ? tree::ColumnView{} : row.column(predicate.column));
    }
    if (i + 1 == steps_.size()) return result;
    // p AND rest: false decides; p OR rest: true decides; otherwise the rest decides.
    if (step.link == Condition::Link::And ? !result : result) return result;
  }
}

}  // namespace db::sql
