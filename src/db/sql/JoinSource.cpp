// Nested-loop joins; see JoinSource.h.
#include "db/sql/JoinSource.h"

#include <algorithm>

#include "db/sql/FieldText.h"
#include "db/sql/KeyRange.h"

namespace db::sql {

namespace {

constexpr size_t kSeeksBeforeHash = 32;

}  // namespace

struct JoinSource::Level {
  std::unique_ptr<TableScan> scan;
  bool seeks = false;  // an equality with an earlier level bounds the scan's key range
  size_t restarts = 0;
  // The rows come from a hash grouped by `groupBy`, found by the literal of predicate
  // `lookupPredicate` of level `lookupLevel`'s filter.
  std::optional<JoinHash::GroupBy> groupBy{};
  size_t lookupLevel = 0;
  size_t lookupPredicate = 0;
  std::vector<uint8_t> kept{};  // the columns the join reads of the level
  std::unique_ptr<JoinHash> hash{};
  bool hashRefused = false;  // the table does not fit in one
  bool inHash = false;       // the level's rows come from `group`
  const std::vector<uint32_t>* group = nullptr;
  size_t nextInGroup = 0;
  const JoinHash::Row* current = nullptr;
};

JoinSource::JoinSource(pagestore::DatabaseFile& file, std::vector<std::unique_ptr<TableScan>> levels,
                       std::vector<FieldRef> fields, std::vector<LiteralBinding> bindings)
    : file_(file), fields_(std::move(fields)), bindings_(std::move(bindings)) {
  for (auto& scan : levels) levels_.push_back({std::move(scan)});
  planHashes();
}

JoinSource::~JoinSource() = default;

void JoinSource::planHashes() {
  // Equalities a level's every row must satisfy with the value of an earlier level's column.
  const auto impliedEquality = [this](const LiteralBinding& binding) {
    const Filter& filter = levels_[binding.target].scan->filter();
    const BoundPredicate& predicate = filter.predicate(binding.predicate);
    const std::vector<size_t> implied = filter.implied();
    return predicate.op == CompareOp::Equal && !predicate.absent &&
           std::find(implied.begin(), implied.end(), binding.predicate) != implied.end();
  };
  const auto column = [this](const LiteralBinding& binding) {
    return levels_[binding.target].scan->filter().predicate(binding.predicate).column;
  };
  for (const LiteralBinding& binding : bindings_) {
    if (!impliedEquality(binding)) continue;
    Level& level = levels_[binding.target];
    if (boundsEquality(level.scan->table(), column(binding))) level.seeks = true;
    if (!level.groupBy) {
      level.groupBy = JoinHash::GroupBy{column(binding), std::nullopt};
      level.lookupLevel = binding.target;
      level.lookupPredicate = binding.predicate;
    }
  }
  // A later level with "column = earlier" and "column = this level's column": only rows of this
  // level whose text meets the earlier value there give a result.
  for (const LiteralBinding& earlier : bindings_) {
    for (const LiteralBinding& middle : bindings_) {
      if (earlier.target != middle.target || !impliedEquality(earlier) || !impliedEquality(middle)) continue;
      if (column(earlier) != column(middle) || !middle.sourceExists || earlier.source.level >= middle.source.level) continue;
      Level& level = levels_[middle.source.level];
      if (level.seeks || level.groupBy) continue;
      const TableInfo& later = levels_[middle.target].scan->table();
      auto info = std::find_if(later.columns.begin(), later.columns.end(),
                               [&](const ColumnInfo& c) { return c.id == column(middle); });
      level.groupBy = JoinHash::GroupBy{middle.source.column, info->type};
      level.lookupLevel = middle.target;
      level.lookupPredicate = earlier.predicate;
    }
  }
  for (size_t index = 0; index < levels_.size(); ++index) {
    Level& level = levels_[index];
    if (!level.groupBy) continue;
    level.kept = level.scan->filter().columns();
    for (const FieldRef& field : fields_)
      if (field.level == index) level.kept.push_back(field.column);
    for (const LiteralBinding& binding : bindings_)
      if (binding.source.level == index && binding.sourceExists) level.kept.push_back(binding.source.column);
    std::sort(level.kept.begin(), level.kept.end());
    level.kept.erase(std::unique(level.kept.begin(), level.kept.end()), level.kept.end());
  }
}

Status JoinSource::restart(size_t index) {
  Level& level = levels_[index];
  level.inHash = false;
  level.current = nullptr;
  DB_RETURN_IF_ERROR(level.scan->restart());
  // A few seeks cost less than reading the table; many cost more than one read of it.
  if (level.seeks && level.restarts++ < kSeeksBeforeHash) return Status::ok();
  if (!level.groupBy || level.hashRefused) return Status::ok();
  if (!level.hash || level.hash->changes() != file_.rowChangeCount()) {
    level.hash.reset();
    DB_RETURN_IF_ERROR(JoinHash::build(file_, level.scan->sharedTable(), *level.groupBy, level.kept, level.hash));
    if (!level.hash) {
      level.hashRefused = true;
      return Status::ok();
    }
  }
  const Literal& literal = levels_[level.lookupLevel].scan->filter().predicate(level.lookupPredicate).literal;
  level.group = level.hash->rowsFor(literal.text);
  level.nextInGroup = 0;
  level.inHash = true;
  return Status::ok();
}

Status JoinSource::advance(size_t index, bool* found) {
  Level& level = levels_[index];
  if (level.inHash && level.hash->changes() != file_.rowChangeCount()) {
    // The table as it is now, from where the walk of the rows read ahead stands.
    level.inHash = false;
    if (level.current) DB_RETURN_IF_ERROR(level.scan->resumeAfter(level.current->key, level.current->rowId));
    level.current = nullptr;
  }
  if (!level.inHash) return level.scan->next(found);
  *found = false;
  level.current = nullptr;
  while (level.group && level.nextInGroup < level.group->size()) {
    const JoinHash::Row& row = level.hash->row((*level.group)[level.nextInGroup++]);
    if (level.scan->filter().accepts(row)) {
      level.current = &row;
      *found = true;
      return Status::ok();
    }
  }
  return Status::ok();
}

tree::ColumnView JoinSource::column(size_t index, uint8_t id) const {
  const Level& level = levels_[index];
  return level.inHash && level.current ? level.current->column(id) : level.scan->column(id);
}

Status JoinSource::bindFrom(size_t level) {
  for (const LiteralBinding& binding : bindings_) {
    if (binding.source.level != level) continue;
    std::string text;
    Status read;
    if (binding.sourceExists) text = fieldText(file_, column(level, binding.source.column), &read);
    DB_RETURN_IF_ERROR(read);
    levels_[binding.target].scan->filter().predicate(binding.predicate).literal.assign(std::move(text));
  }
  return Status::ok();
}

Status JoinSource::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  size_t depth = started_ ? levels_.size() - 1 : 0;
  started_ = true;
  while (true) {
    bool moved = false;
    DB_RETURN_IF_ERROR(advance(depth, &moved));
    if (moved) {
      DB_RETURN_IF_ERROR(bindFrom(depth));
      if (depth + 1 == levels_.size()) {
        *found = true;
        return Status::ok();
      }
      ++depth;
      DB_RETURN_IF_ERROR(restart(depth));
    } else if (depth == 0) {
      ended_ = true;
      return Status::ok();
    } else {
      --depth;
    }
  }
}

tree::ColumnView JoinSource::value(size_t field) const {
  const FieldRef& ref = fields_[field];
  return column(ref.level, ref.column);
}

Status JoinSource::close() {
  Status result;
  for (Level& level : levels_) {
    Status closed = level.scan->close();
    if (result.isOk()) result = closed;
  }
  ended_ = true;
  return result;
}

}  // namespace db::sql
