// Placing predicates on the levels of a scan; see ConditionPlan.h.
#include "db/sql/ConditionPlan.h"

#include "db/sql/Errors.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

// Decides at which table of a nested scan each predicate of a condition is tested, and against
// which value. resolveColumn turns written names into a level and a column id. place uses it to
// build one list of placed predicates, and filterFor and bindings later read that list level by
// level. These two must walk it in the same order and skip the same entries, because a binding
// names its predicate by position among those filterFor adds for that level.
std::optional<size_t> findLevel(const std::vector<Level>& levels, const std::string& qualifier) {
  for (size_t i = 0; i < levels.size(); ++i) {
    if (equalsIgnoringCase(levels[i].alias, qualifier) || equalsIgnoringCase(levels[i].table->name, qualifier)) return i;
  }
  return std::nullopt;
}

// A qualified name is looked up in the first matching level alone, so a column missing there is
// unknown even if another table has it. An unqualified name is sought in every level, because a
// second hit must be noticed.
Status resolveColumn(const std::vector<Level>& levels, const ColumnName& name, FieldRef& out) {
  const Status unknown = Status::error(err::kUnknown, "Unknown column: " + name.written());
  if (!name.qualifier.empty()) {
    auto level = findLevel(levels, name.qualifier);
    const ColumnInfo* column = level ? levels[*level].table->find(name.name) : nullptr;
    if (!column) return unknown;
    out = {*level, column->id};
    return Status::ok();
  }
  bool found = false;
  for (size_t i = 0; i < levels.size(); ++i) {
    const ColumnInfo* column = levels[i].table->find(name.name);
    if (!column) continue;
    // The first hit has already been written to out by now, so out means nothing to a caller that
    // gets an error.
    if (found) return Status::error(err::kAmbiguous, "Ambiguous column reference: " + name.name);
    out = {i, column->id};
    found = true;
  }
  return found ? Status::ok() : unknown;
}

namespace {

// Gives the operator that keeps a comparison true when its two sides change places: a < b becomes
// b > a. Operators outside the four orderings come back unchanged.
CompareOp mirrored(CompareOp op) {
  switch (op) {
    case CompareOp::Less: return CompareOp::Greater;
    case CompareOp::LessEqual: return CompareOp::GreaterEqual;
    case CompareOp::Greater: return CompareOp::Less;
    case CompareOp::GreaterEqual: return CompareOp::LessEqual;
    default: return op;
  }
}

}  // namespace

// Links are replaced but predicates are appended, so out has to start empty. An unresolved left
// column returns at once and leaves out partly filled.
Status ConditionPlan::place(const Condition& condition, const std::vector<Level>& levels, bool columnOperands,
                            ConditionPlan& out) {
  out.links_ = condition.links;
  for (const Predicate& predicate : condition.predicates) {
    FieldRef left{};
    DB_RETURN_IF_ERROR(resolveColumn(levels, predicate.column, left));
    Placed placed;
    placed.level = left.level;
    placed.predicate.column = left.column;
    placed.predicate.op = predicate.op;
    const Operand& operand = predicate.operand;
    if (!operand.isColumn || !columnOperands) {
      // A column name taken as literal text loses its qualifier: only the name part is compared.
      placed.predicate.literal.assign(operand.isColumn ? operand.column.name : operand.text);
    } else {
      auto right = operand.column.qualifier.empty() ? std::nullopt : findLevel(levels, operand.column.qualifier);
      placed.alwaysTrue = !right || *right == left.level;
      if (!placed.alwaysTrue) {
        const ColumnInfo* rightColumn = levels[*right].table->find(operand.column.name);
        // The id 0 is just a filler when the right-hand column is not found; absent or
        // sourceExists carries that fact, depending on the side.
        FieldRef rightRef{*right, rightColumn ? rightColumn->id : uint8_t(0)};
        // With FROM a, b the test a.x < b.y has left level 0 and right level 1, so it moves to
        // level 1 as y > (value of a.x). Written b.y > a.x it is at level 1 already and keeps its
        // operator.
        if (*right > left.level) {
          // Tested on the right-hand table against the left-hand column's value.
          placed.level = *right;
          placed.predicate.column = rightRef.column;
          placed.predicate.absent = !rightColumn;
          placed.predicate.op = mirrored(predicate.op);
          placed.literalSource = left;
          placed.sourceExists = true;
        } else {
          placed.literalSource = rightRef;
          placed.sourceExists = rightColumn != nullptr;
        }
      }
    }
    out.predicates_.push_back(std::move(placed));
  }
  return Status::ok();
}

Filter ConditionPlan::filterFor(size_t level) const {
  Filter filter;
  for (size_t i = 0; i < predicates_.size(); ++i) {
    Condition::Link link = i < links_.size() ? links_[i] : Condition::Link::And;
    const Placed& placed = predicates_[i];
    if (placed.alwaysTrue || placed.level != level) {
      // Predicates of other levels are still added, as true, so that every link keeps its place in
      // the chain.
      filter.addTrue(link);
    } else {
      filter.addPredicate(placed.predicate, link);
    }
  }
  return filter;
}

std::vector<LiteralBinding> ConditionPlan::bindings() const {
  std::vector<LiteralBinding> bindings;
  std::vector<size_t> predicatesAtLevel;
  for (const Placed& placed : predicates_) {
    if (placed.alwaysTrue) continue;
    if (predicatesAtLevel.size() <= placed.level) predicatesAtLevel.resize(placed.level + 1, 0);
    // Counted before the source is looked at, since predicates with plain literals take up a
    // position too. If level 1 holds a literal test and then a joined one, the joined one is bound
    // at index 1.
    size_t index = predicatesAtLevel[placed.level]++;
    if (placed.literalSource) bindings.push_back({placed.level, index, *placed.literalSource, placed.sourceExists});
  }
  return bindings;
}

}  // namespace db::sql
