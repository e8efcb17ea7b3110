// Grouped results; see GroupedSource.h.
#include "db/sql/GroupedSource.h"

#include <algorithm>

#include "db/sql/Conversions.h"

namespace db::sql {

using Kind = GroupOutput::Kind;

namespace {

// Equal bytes of the same type: the type tells a missing value from an empty text.
bool sameGroup(const tree::ColumnView& a, const Value& b) { return a.type == b.type && a.bytes == b.bytes; }

}  // namespace

// Folds runs of neighbouring input rows into one output row each. next takes a first row, either
// held over or freshly read, adds rows until the group field changes or the input ends, and lets
// result build current_, which value reads. Rows are compared only with the first row of the open
// group, so equal values that lie apart form separate groups.
GroupedSource::GroupedSource(std::unique_ptr<RowSource> input, size_t inputFieldCount,
                             std::optional<size_t> groupField, std::vector<GroupOutput> outputs)
    : input_(std::move(input)), inputFieldCount_(inputFieldCount), groupField_(groupField),
      outputs_(std::move(outputs)) {}

Status GroupedSource::readInput(bool* found) {
  *found = false;
  if (inputEnded_) return Status::ok();
  Status moved = input_->next(found);
  // A failure counts as the end too, so the input is not asked again after either.
  if (!moved || !*found) inputEnded_ = true;
  return moved;
}

void GroupedSource::addCurrent(std::vector<Totals>& totals) const {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i].kind == Kind::First || outputs_[i].kind == Kind::Count) continue;
    auto number = numericValue(input_->value(outputs_[i].inputField));
    if (!number) continue;
    Totals& total = totals[i];
    total.min = total.values == 0 ? *number : std::min(total.min, *number);
    total.max = total.values == 0 ? *number : std::max(total.max, *number);
    total.sum += *number;
    ++total.values;
  }
}

Row GroupedSource::result(const Row& first, size_t rows, const std::vector<Totals>& totals) const {
  Row row(outputs_.size());
  for (size_t i = 0; i < outputs_.size(); ++i) {
    const Totals& total = totals[i];
    double number = 0;
    switch (outputs_[i].kind) {
      // The continue goes on to the next output, past the doubleValue below that would overwrite
      // this field.
      case Kind::First: row[i] = first[outputs_[i].inputField]; continue;
      case Kind::Count: row[i] = integerValue(int32_t(rows)); continue;
      case Kind::Min: number = total.min; break;
      case Kind::Max: number = total.max; break;
      case Kind::Sum: number = total.sum; break;
      // Divides by the count of numbers, not of rows: 4, 8 and a value without a number give 12 /
      // 2 = 6.
      case Kind::Avg: number = total.values ? total.sum / double(total.values) : 0; break;
    }
    row[i] = doubleValue(number);
  }
  return row;
}

bool GroupedSource::onlyCounts() const {
  return !groupField_ && std::all_of(outputs_.begin(), outputs_.end(), [](const GroupOutput& output) { return output.kind == Kind::Count; });
}

Status GroupedSource::next(bool* found) {
  *found = false;
  Row first;
  std::vector<Totals> totals(outputs_.size());
  if (onlyCounts()) {  // one group whose rows need only be counted
    if (inputEnded_) return Status::ok();
    inputEnded_ = true;
    int64_t rows = 0;
    DB_RETURN_IF_ERROR(input_->countRest(&rows));
    if (rows == 0) return Status::ok();
    current_ = result(first, size_t(rows), totals);
    *found = true;
    return Status::ok();
  }
  if (nextGroupStart_) {
    first = std::move(*nextGroupStart_);
    totals = std::move(nextGroupTotals_);
    nextGroupStart_.reset();
  } else {
    bool any = false;
    DB_RETURN_IF_ERROR(readInput(&any));
    if (!any) return Status::ok();
    first = materialize(*input_, inputFieldCount_);
    addCurrent(totals);
  }
  size_t rows = 1;
  // Rows of the group are counted where the input stands; only the first of each is copied.
  while (true) {
    bool more = false;
    DB_RETURN_IF_ERROR(readInput(&more));
    if (!more) break;
    if (groupField_ && !sameGroup(input_->value(*groupField_), first[*groupField_])) {
      nextGroupStart_ = materialize(*input_, inputFieldCount_);
      nextGroupTotals_.assign(outputs_.size(), Totals{});
      addCurrent(nextGroupTotals_);
      break;
    }
    addCurrent(totals);
    ++rows;
  }
  current_ = result(first, rows, totals);
  *found = true;
  return Status::ok();
}

Status GroupedSource::close() {
  inputEnded_ = true;
  // A row held back would otherwise still be given out after closing.
  nextGroupStart_.reset();
  return input_->close();
}

}  // namespace db::sql
