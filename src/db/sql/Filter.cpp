// Predicate tests per stored type and the AND/OR chain; see Filter.h.
#include "db/sql/Filter.h"

#include <charconv>

#include "db/pagestore/Format.h"
#include "db/sql/Bytes.h"
#include "db/sql/Like.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

namespace type = format::type;

// Tests a row's stored values against the literals of a condition. assign reads a new text into
// every form at once, so test only picks the form that fits the value's stored type and parses no
// literal per row. A missing value passes IS NULL and fails every other operator. addPredicate and
// addTrue append steps in the order in which accepts walks them.
void Literal::assign(std::string newText) {
  text = std::move(newText);
  integer = readInteger(text);
  number = val(text);
  single = float(number);
  date = readDate(text);
  time = readTime(text);
}

void Literal::assignWholeNumber(int64_t value) {
  char digits[24];
  text.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  integer = value;
  number = double(value);
  single = float(number);
  date.reset();
  time.reset();
}

namespace {

bool holds(CompareOp op, double a, double b) {
  switch (op) {
    case CompareOp::Equal: return a == b;
    case CompareOp::Less: return a < b;
    case CompareOp::LessEqual: return a <= b;
    case CompareOp::Greater: return a > b;
    case CompareOp::GreaterEqual: return a >= b;
    case CompareOp::NotEqual: return a != b;
    default: return false;
  }
}

// The first part that differs decides, so (2024, 3, 9) against (2024, 4, 1) gives -1 at the second
// part. The caller makes sure of the six bytes.
int compareTriples(std::string_view stored, const Triple& literal) {
  for (int i = 0; i < 3; ++i) {
    int part = readU16(stored.substr(2 * i));
    if (part != literal.parts[i]) return part < literal.parts[i] ? -1 : 1;
  }
  return 0;
}

// LIKE is byte-exact while the other operators go through the IgnoringCase helpers, so a pattern
// can reject what = accepts.
bool testText(CompareOp op, std::string_view stored, const Literal& literal) {
  switch (op) {
    case CompareOp::Like: return likeMatches(stored, literal.text);
    case CompareOp::NotLike: return !likeMatches(stored, literal.text);
    case CompareOp::Equal: return equalsIgnoringCase(stored, literal.text);
    default: return holds(op, compareIgnoringCase(stored, literal.text), 0);
  }
}

bool testTriple(CompareOp op, std::string_view stored, const std::optional<Triple>& literal) {
  // A literal without a triple or a short value fails every operator, <> included.
  if (!literal || stored.size() < 6) return false;
  return holds(op, compareTriples(stored, *literal), 0);
}

}  // namespace

bool BoundPredicate::test(const tree::ColumnView& value) const {
  if (op == CompareOp::IsNull) return value.type == type::kNone;
  if (op == CompareOp::IsNotNull) return value.type != type::kNone;
  switch (value.type) {
    case type::kVarchar: return testText(op, value.bytes, literal);
    case type::kSmallint:
    case type::kInteger: {
      // A literal outside the column's range compares by value: larger or smaller than all.
      auto stored = numericValue(value);
      return stored && holds(op, *stored, double(literal.integer));
    }
    case type::kFloat:
    case type::kDouble: {
      // A float column holds its texts rounded to single precision; so is the literal here,
      // which lets "= 1.1" find the row stored from "1.1".
      auto stored = numericValue(value);
      return stored && holds(op, *stored, value.type == type::kFloat ? literal.single : literal.number);
    }
    case type::kDate: return testTriple(op, value.bytes, literal.date);
    case type::kTime: return testTriple(op, value.bytes, literal.time);
    default: return false;
  }
}

void Filter::addPredicate(BoundPredicate predicate, Condition::Link link) {
  predicates_.push_back(std::move(predicate));
  // Steps hold an index because push_back may move the predicates. True steps take none:
  // predicate, true, predicate gives 0, -1, 1.
  steps_.push_back({int(predicates_.size() - 1), link});
}

void Filter::addTrue(Condition::Link link) { steps_.push_back({kTrue, link}); }

std::vector<size_t> Filter::implied() const {
  std::vector<size_t> found;
  for (size_t i = 0; i < steps_.size(); ++i) {
    const bool last = i + 1 == steps_.size();
    if (!last && steps_[i].link == Condition::Link::Or) break;
    if (steps_[i].predicate != kTrue) found.push_back(size_t(steps_[i].predicate));
  }
  return found;
}

}  // namespace db::sql
