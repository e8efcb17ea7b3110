// Nested-loop joins; see JoinSource.h.
#include "db/sql/JoinSource.h"

#include "db/sql/FieldText.h"

namespace db::sql {

// Walks the table scans depth first, the last level moving fastest. next moves the deepest level,
// steps out when it runs dry and restarts each inner level on the way back in. After each move
// bindFrom puts the new row's columns into the literals that depend on them, and value reads
// straight from the scans' current rows.
JoinSource::JoinSource(pagestore::DatabaseFile& file, std::vector<std::unique_ptr<TableScan>> levels,
                       std::vector<FieldRef> fields, std::vector<LiteralBinding> bindings)
    : file_(file), levels_(std::move(levels)), fields_(std::move(fields)), bindings_(std::move(bindings)) {}

Status JoinSource::bindFrom(size_t level) {
  for (const LiteralBinding& binding : bindings_) {
    if (binding.source.level != level) continue;
    std::string text;
    Status read;
    if (binding.sourceExists) text = fieldText(file_, levels_[level]->column(binding.source.column), &read);
    DB_RETURN_IF_ERROR(read);
    levels_[binding.target]->filter().predicate(binding.predicate).literal.assign(std::move(text));
  }
  return Status::ok();
}

Status JoinSource::next(bool* found) {
  *found = false;
  if (ended_) return Status::ok();
  // After a found row every level stands on a row, so the innermost moves next.
  size_t depth = started_ ? levels_.size() - 1 : 0;
  started_ = true;
  while (true) {
    bool moved = false;
    DB_RETURN_IF_ERROR(levels_[depth]->next(&moved));
    if (moved) {
      DB_RETURN_IF_ERROR(bindFrom(depth));
      if (depth + 1 == levels_.size()) {
        *found = true;
        return Status::ok();
      }
      ++depth;
      // Comes after bindFrom, so that the inner scan starts over with the new outer row's
      // literals.
      DB_RETURN_IF_ERROR(levels_[depth]->restart());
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
  return levels_[ref.level]->column(ref.column);
}

Status JoinSource::close() {
  Status result;
  for (auto& level : levels_) {
    Status closed = level->close();
    // The first failure is kept, yet every level is still closed.
    if (result.isOk()) result = closed;
  }
  ended_ = true;
  return result;
}

}  // namespace db::sql
