// Nested-loop joins; see JoinSource.h.
#include "db/sql/JoinSource.h"

#include <algorithm>
#include <utility>

#include "db/sql/FieldText.h"
#include "db/sql/KeyRange.h"
#include "db/tree/RowCount.h"

namespace db::sql {

namespace {

// Measured: a seek costs about what reading a few dozen rows into a hash does, an eighth of a
// leaf of short rows.
constexpr uint64_t kSeeksPerLeaf = 8;
// A level seeks while its table has this many times the leaves of the outermost one: then its
// passes are likely to be few beside its rows.
constexpr uint64_t kLeavesForSeeking = 32;

}  // namespace

struct JoinSource::Level {
  std::unique_ptr<TableScan> scan;
  std::optional<LeafRows> leafRows{};  // the outermost level's rows, when its scan walks them all
  bool scanMoved = false;  // the scan has walked since it was last begun again
  bool seeks = false;      // an equality with an earlier level bounds the scan's key range
  std::optional<uint64_t> seekingPasses{};  // how many passes seek before the hash is built
  uint64_t restarts = 0;
  // The rows come from a hash grouped by `groupBy`, found by the literal of predicate
  // `lookupPredicate` of level `lookupLevel`'s filter.
  std::optional<JoinHash::GroupBy> groupBy{};
  size_t lookupLevel = 0;
  size_t lookupPredicate = 0;
  // The filter is that one equality alone, which every row of the group found by its literal
  // satisfies: the group is the rows the filter accepts.
  bool groupDecides = false;
  // The binding of that literal, when nothing else reads it: a whole number it binds then waits
  // in `pendingNumber` while the level's rows come from a hash of whole numbers, and becomes
  // the literal's text only when the scan needs it.
  std::optional<size_t> deferredBinding{};
  std::optional<int64_t> pendingNumber{};
  std::vector<uint8_t> kept{};  // the columns the join reads of the level
  std::unique_ptr<JoinHash> hash{};
  bool hashRefused = false;  // the table does not fit in one
  bool inHash = false;       // the level's rows come from the hash: `current`, then the rows after it in its group
  uint32_t upcoming = JoinHash::kNoRow;
  uint32_t current = JoinHash::kNoRow;
};

JoinSource::JoinSource(pagestore::DatabaseFile& file, std::vector<std::unique_ptr<TableScan>> levels,
                       std::vector<FieldRef> fields, std::vector<LiteralBinding> bindings)
    : file_(file), fields_(std::move(fields)), bindings_(std::move(bindings)) {
  for (auto& scan : levels) levels_.push_back({std::move(scan)});
  planHashes();
  if (!levels_.empty() && LeafRows::suits(*levels_.front().scan)) levels_.front().leafRows.emplace(file_, *levels_.front().scan);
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
      level.groupDecides = level.scan->filter().predicateCount() == 1;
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
    planDeferredBinding(index);
    level.kept = level.scan->filter().columns();
    for (const FieldRef& field : fields_)
      if (field.level == index) level.kept.push_back(field.column);
    for (const LiteralBinding& binding : bindings_)
      if (binding.source.level == index && binding.sourceExists) level.kept.push_back(binding.source.column);
    std::sort(level.kept.begin(), level.kept.end());
    level.kept.erase(std::unique(level.kept.begin(), level.kept.end()), level.kept.end());
  }
}

void JoinSource::planDeferredBinding(size_t index) {
  Level& level = levels_[index];
  if (!level.groupDecides || level.lookupLevel != index) return;
  for (const Level& other : levels_)  // a level grouped by a later one's literal reads it too
    if (&other != &level && other.groupBy && other.lookupLevel == index && other.lookupPredicate == level.lookupPredicate) return;
  for (size_t binding = 0; binding < bindings_.size(); ++binding)
    if (bindings_[binding].target == index && bindings_[binding].predicate == level.lookupPredicate) level.deferredBinding = binding;
}

void JoinSource::bindPending(Level& level) {
  if (!level.pendingNumber) return;
  level.scan->filter().predicate(level.lookupPredicate).literal.assignWholeNumber(*level.pendingNumber);
  level.pendingNumber.reset();
}

Status JoinSource::beginScanAgain(Level& level) {
  level.inHash = false;
  level.current = JoinHash::kNoRow;
  if (!std::exchange(level.scanMoved, false)) return Status::ok();
  return level.scan->restart();
}

// A few seeks cost less than reading the table; many cost more than one read of it. Seeks
// pay when the table is large beside the outermost one, and only until they have cost what
// reading it would.
Status JoinSource::planSeeks(Level& level) {
  uint64_t leaves = 0, outerLeaves = 0;
  DB_RETURN_IF_ERROR(tree::countLeafPages(file_, level.scan->table().treeName(), &leaves));
  DB_RETURN_IF_ERROR(tree::countLeafPages(file_, levels_.front().scan->table().treeName(), &outerLeaves));
  level.seekingPasses = leaves >= kLeavesForSeeking * std::max<uint64_t>(outerLeaves, 1) ? leaves * kSeeksPerLeaf : 0;
  return Status::ok();
}

Status JoinSource::restart(size_t index) {
  Level& level = levels_[index];
  DB_RETURN_IF_ERROR(beginScanAgain(level));
  if (level.seeks && !level.seekingPasses) DB_RETURN_IF_ERROR(planSeeks(level));
  const bool seeking = level.seeks && level.restarts++ < *level.seekingPasses;
  if (!seeking && level.groupBy && !level.hashRefused && (!level.hash || level.hash->changes() != file_.rowChangeCount())) {
    level.hash.reset();
    DB_RETURN_IF_ERROR(JoinHash::build(file_, level.scan->sharedTable(), *level.groupBy, level.kept, level.hash));
    level.hashRefused = !level.hash;
  }
  if (seeking || !level.hash) {
    bindPending(level);
    return Status::ok();
  }
  if (level.pendingNumber && level.hash->groupsWholeNumbers()) {
    level.upcoming = level.hash->first(*level.pendingNumber);
  } else {
    bindPending(level);
    level.upcoming = level.hash->first(levels_[level.lookupLevel].scan->filter().predicate(level.lookupPredicate).literal);
  }
  level.inHash = true;
  return Status::ok();
}

Status JoinSource::advance(size_t index, bool* found) {
  Level& level = levels_[index];
  if (level.inHash && level.hash->changes() != file_.rowChangeCount()) {
    // The table as it is now, from where the walk of the rows read ahead stands.
    const uint32_t standing = level.current;
    bindPending(level);
    DB_RETURN_IF_ERROR(beginScanAgain(level));
    if (standing != JoinHash::kNoRow) DB_RETURN_IF_ERROR(level.scan->resumeAfter(level.hash->key(standing), level.hash->rowId(standing)));
  }
  if (level.leafRows) return level.leafRows->next(found);
  if (!level.inHash) {
    level.scanMoved = true;
    return level.scan->next(found);
  }
  *found = false;
  level.current = JoinHash::kNoRow;
  while (level.upcoming != JoinHash::kNoRow) {
    const uint32_t row = std::exchange(level.upcoming, level.hash->next(level.upcoming));
    if (level.groupDecides || level.scan->filter().accepts(JoinHash::RowView{level.hash.get(), row})) {
      level.current = row;
      *found = true;
      return Status::ok();
    }
  }
  return Status::ok();
}

tree::ColumnView JoinSource::column(size_t index, uint8_t id) const {
  const Level& level = levels_[index];
  if (level.leafRows) return level.leafRows->column(id);
  return level.inHash && level.current != JoinHash::kNoRow ? level.hash->column(level.current, id) : level.scan->column(id);
}

Status JoinSource::bindFrom(size_t level) {
  for (size_t index = 0; index < bindings_.size(); ++index) {
    const LiteralBinding& binding = bindings_[index];
    if (binding.source.level != level) continue;
    Level& target = levels_[binding.target];
    Literal& literal = target.scan->filter().predicate(binding.predicate).literal;
    const tree::ColumnView value = binding.sourceExists ? column(level, binding.source.column) : tree::ColumnView{};
    if (auto number = wholeNumber(value)) {
      if (target.deferredBinding == index) {
        target.pendingNumber = number;
      } else {
        literal.assignWholeNumber(*number);
      }
      continue;
    }
    if (target.deferredBinding == index) target.pendingNumber.reset();
    Status read;
    std::string text = fieldText(file_, value, &read);
    DB_RETURN_IF_ERROR(read);
    literal.assign(std::move(text));
  }
  return Status::ok();
}

Status JoinSource::next(bool* found) { return walk(nullptr, found); }

Status JoinSource::countRest(int64_t* rows) {
  bool found = false;
  return walk(rows, &found);
}

// A last level found in the hash whose filter is the looked-up equality alone, and which binds
// nothing, counts as the rest of its group: every row there is a result.
bool JoinSource::countsAsGroup(const Level& level) const {
  return level.inHash && level.groupDecides && level.hash->changes() == file_.rowChangeCount();
}

Status JoinSource::walk(int64_t* counted, bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  const size_t last = levels_.size() - 1;
  size_t depth = started_ ? last : 0;
  started_ = true;
  const bool lastBinds = std::any_of(bindings_.begin(), bindings_.end(),
                                     [last](const LiteralBinding& binding) { return binding.source.level == last; });
  while (true) {
    bool moved = false;
    if (counted && depth == last && !lastBinds && countsAsGroup(levels_[last])) {
      Level& level = levels_[last];
      *counted += int64_t(level.hash->rowsFrom(std::exchange(level.upcoming, JoinHash::kNoRow)));
      level.current = JoinHash::kNoRow;
    } else {
      DB_RETURN_IF_ERROR(advance(depth, &moved));
    }
    if (moved) {
      DB_RETURN_IF_ERROR(bindFrom(depth));
      if (depth == last) {
        if (!counted) {
          *found = true;
          return Status::ok();
        }
        ++*counted;
        continue;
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
