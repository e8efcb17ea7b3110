// Validating a SELECT and stacking its row sources; see SelectPlan.h.
#include "db/sql/SelectPlan.h"

#include "db/sql/CountSource.h"
#include "db/sql/Errors.h"
#include "db/sql/JoinSource.h"
#include "db/sql/SortedSource.h"

namespace db::sql {

using Kind = SelectItem::Kind;

namespace {

// Any kind not listed becomes Avg, here and in aggregateName, so a new aggregate needs a case in
// both.
GroupOutput::Kind aggregateKind(Kind kind) {
  switch (kind) {
    case Kind::Count: return GroupOutput::Kind::Count;
    case Kind::Min: return GroupOutput::Kind::Min;
    case Kind::Max: return GroupOutput::Kind::Max;
    case Kind::Sum: return GroupOutput::Kind::Sum;
    default: return GroupOutput::Kind::Avg;
  }
}

const char* aggregateName(Kind kind) {
  switch (kind) {
    case Kind::Count: return "COUNT";
    case Kind::Min: return "MIN";
    case Kind::Max: return "MAX";
    case Kind::Sum: return "SUM";
    default: return "AVG";
  }
}

bool sameColumn(const FieldRef& a, const FieldRef& b) { return a.level == b.level && a.column == b.column; }

}  // namespace

// The steps depend on their order: names resolve against levels_, so the tables come first; ORDER
// BY may add outputs, so the base fields are worked out after it. `out` is set only at the end, so
// a failure leaves it as it was.
Status SelectPlan::make(const SelectStatement& select, const Catalog& catalog,
                        std::shared_ptr<const SelectPlan>& out) {
  auto plan = std::make_shared<SelectPlan>();
  for (const FromTable& from : select.from) {
    auto table = catalog.find(from.name);
    if (!table) return Status::error(err::kInvalidTable, "Invalid table " + from.name);
    if (table->columns.empty()) return Status::error(err::kValidation, "Internal validation error");
    plan->levels_.push_back({std::move(table), from.alias});
  }
  for (const SelectItem& item : select.items) DB_RETURN_IF_ERROR(plan->addItem(item));
  // Outputs beyond this number exist only for sorting. SELECT a FROM t ORDER BY b gives the
  // outputs a and b, but counted is 1, the sort key is field 1 and only a gets a name.
  size_t counted = plan->outputs_.size();
  if (select.where) DB_RETURN_IF_ERROR(ConditionPlan::place(*select.where, plan->levels_, true, plan->condition_));

  for (const OrderKey& key : select.orderBy) {
    // Positions count from 1, so ORDER BY 2 sorts on field 1. The check uses counted, not
    // outputs_.size(), so a position cannot reach a field that an earlier key added.
    if (key.position > 0) {
      if (size_t(key.position) > counted) return invalid("Invalid column index");
      plan->order_.push_back({size_t(key.position - 1), key.descending});
      continue;
    }
    FieldRef column{};
    DB_RETURN_IF_ERROR(resolveColumn(plan->levels_, key.column, column));
    plan->order_.push_back({plan->outputFor(column), key.descending});
  }
  plan->grouped_ = select.groupBy.has_value();
  // One aggregate is enough to group the result, even without GROUP BY. Outputs added for ORDER BY
  // are of kind First and never cause it.
  for (const Output& output : plan->outputs_) plan->grouped_ |= output.kind != GroupOutput::Kind::First;
  if (plan->grouped_) {
    for (const Output& output : plan->outputs_) {
      // COUNT(*) has no column, so its 0 is only a filler and asks for no base field. The group
      // outputs keep the order of outputs_, so the indexes in order_ also hold for grouped rows.
      size_t field = output.kind == GroupOutput::Kind::Count ? 0 : plan->baseFieldFor(output.column);
      plan->groupOutputs_.push_back({output.kind, field});
    }
    if (select.groupBy) {
      FieldRef column{};
      DB_RETURN_IF_ERROR(resolveColumn(plan->levels_, *select.groupBy, column));
      // The group column may be missing from the outputs: SELECT COUNT(*) FROM t GROUP BY a has a
      // as its only base field, with groupField_ 0.
      plan->groupField_ = plan->baseFieldFor(column);
    }
  } else {
    // Duplicates are kept here, unlike in baseFieldFor: without grouping the base rows are the
    // result rows, so SELECT a, a needs two base fields, and order_ indexes them as outputs.
    for (const Output& output : plan->outputs_) plan->baseFields_.push_back(output.column);
  }
  for (size_t i = 0; i < counted; ++i) plan->names_.push_back(plan->outputs_[i].name);
  out = std::move(plan);
  return Status::ok();
}

Status SelectPlan::addItem(const SelectItem& item) {
  switch (item.kind) {
    case Kind::Star:
      // Fields follow the FROM order, then each table's column order.
      for (size_t level = 0; level < levels_.size(); ++level) {
        for (const ColumnInfo& column : levels_[level].table->columns) outputs_.push_back({column.name, {}, {level, column.id}});
      }
      return Status::ok();
    case Kind::TableStar: {
      auto level = findLevel(levels_, item.column.qualifier);
      if (!level) return Status::error(err::kInvalidTable, "Invalid table " + item.column.qualifier);
      for (const ColumnInfo& column : levels_[*level].table->columns) {
        outputs_.push_back({item.column.qualifier + "." + column.name, {}, {*level, column.id}});
      }
      return Status::ok();
    }
    case Kind::Column: return addColumn(item.column.written(), item.column);
    case Kind::Count: outputs_.push_back({"COUNT(*)", GroupOutput::Kind::Count, {}}); return Status::ok();
    default: {
      // addColumn appends a plain output, which the next line turns into the aggregate. This
      // relies on the new output being the last, and on leaving first when the column does not
      // resolve.
      DB_RETURN_IF_ERROR(addColumn(std::string(aggregateName(item.kind)) + "(" + item.column.written() + ")", item.column));
      outputs_.back().kind = aggregateKind(item.kind);
      return Status::ok();
    }
  }
}

Status SelectPlan::addColumn(std::string name, const ColumnName& column) {
  FieldRef ref{};
  DB_RETURN_IF_ERROR(resolveColumn(levels_, column, ref));
  outputs_.push_back({std::move(name), GroupOutput::Kind::First, ref});
  return Status::ok();
}

size_t SelectPlan::outputFor(const FieldRef& column) {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    // Only plain fields match: with SUM(b) selected, ORDER BY b still gets an output of its own.
    // Of two equal plain fields, the first is taken.
    if (outputs_[i].kind == GroupOutput::Kind::First && sameColumn(outputs_[i].column, column)) return i;
  }
  outputs_.push_back({"", GroupOutput::Kind::First, column});
  return outputs_.size() - 1;
}

// Gives each distinct column one base field, so MIN(a) and MAX(a) share one.
size_t SelectPlan::baseFieldFor(const FieldRef& column) {
  for (size_t i = 0; i < baseFields_.size(); ++i) {
    if (sameColumn(baseFields_[i], column)) return i;
  }
  baseFields_.push_back(column);
  return baseFields_.size() - 1;
}

Status SelectPlan::makeBase(pagestore::DatabaseFile& file, std::unique_ptr<RowSource>& out, TableScan** scan) const {
  if (levels_.size() == 1) {
    std::vector<uint8_t> columns;
    // With one table every level is 0, so the column ids alone describe the fields, in the order
    // of baseFields_.
    for (const FieldRef& field : baseFields_) columns.push_back(field.column);
    // The raw pointer handed out through *scan is not an owner; it stays good only while the
    // source in `out` lives.
    auto single = std::make_unique<TableScan>(file, levels_[0].table, condition_.filterFor(0), std::move(columns));
    *scan = single.get();
    out = std::move(single);
    return Status::ok();
  }
  std::vector<std::unique_ptr<TableScan>> scans;
  for (size_t level = 0; level < levels_.size(); ++level) {
    // These scans get no column list; the join is given baseFields_ instead, whose levels tell
    // which scan a field belongs to.
    scans.push_back(std::make_unique<TableScan>(file, levels_[level].table, condition_.filterFor(level)));
  }
  out = std::make_unique<JoinSource>(file, std::move(scans), baseFields_, condition_.bindings());
  *scan = nullptr;
  return Status::ok();
}

std::optional<SelectPlan::TableRows> SelectPlan::tableRows() const {
  if (!editable()) return std::nullopt;
  TableRows rows{levels_[0].table, condition_.filterFor(0), {}};
  // An editable result is neither grouped nor sorted, so baseFields_ matches outputs_ one for one
  // and field i of the result is base field i.
  for (size_t field = 0; field < names_.size(); ++field) rows.fieldColumns.push_back(baseFields_[field].column);
  return rows;
}

bool SelectPlan::onlyCountsRows() const {
  if (!grouped_ || groupField_ || levels_.size() != 1 || !condition_.empty()) return false;
  for (const Output& output : outputs_)
    if (output.kind != GroupOutput::Kind::Count) return false;
  return true;
}

Status SelectPlan::open(pagestore::DatabaseFile& file, std::unique_ptr<RowSource>& out, TableScan** editScan) const {
  if (onlyCountsRows()) {
    *editScan = nullptr;
    out = std::make_unique<CountSource>(file, levels_[0].table, outputs_.size(), [this, &file] {
      std::unique_ptr<RowSource> source;
      TableScan* scan = nullptr;
      ignoreStatus(makeBase(file, source, &scan), "a one-table base is made without a failure");
      return std::make_unique<GroupedSource>(std::move(source), baseFields_.size(), groupField_, groupOutputs_);
    });
    return Status::ok();
  }
  TableScan* scan = nullptr;
  std::unique_ptr<RowSource> source;
  DB_RETURN_IF_ERROR(makeBase(file, source, &scan));
  *editScan = editable() ? scan : nullptr;
  if (grouped_) {
    if (groupField_) source = std::make_unique<SortedSource>(std::move(source), baseFields_.size(), std::vector<SortKey>{{*groupField_}});
    source = std::make_unique<GroupedSource>(std::move(source), baseFields_.size(), groupField_, groupOutputs_);
  }
  if (!order_.empty()) source = std::make_unique<SortedSource>(std::move(source), outputs_.size(), order_);
  out = std::move(source);
  return Status::ok();
}

}  // namespace db::sql
