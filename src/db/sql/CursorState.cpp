// Cursor state and behaviour; see CursorState.h.
#include "db/sql/CursorState.h"

#include <algorithm>

#include "db/pagestore/Format.h"
#include "db/sql/Engine.h"
#include "db/sql/FieldText.h"
#include "db/sql/RowWriter.h"
#include "db/sql/TextCompare.h"

namespace db::sql {

// Steps through a row source and lays pending edits over the stored values of the current row.
// start must fetch the first row before anything is read; after that moveNext advances, and text,
// textView and stored look at the row in place. A change goes through edit, setText and update in
// that order, and a move drops pending texts. Errors pass through report, and fail also ends the
// cursor. Once end has released source_, the moving, reading and writing methods find no row and
// do nothing.
CursorState::CursorState(Engine& engine, std::shared_ptr<Database> owner, std::vector<std::string> names,
                         std::unique_ptr<RowSource> source, std::shared_ptr<const SelectPlan> plan,
                         TableScan* editScan)
    : owner_(std::move(owner)), engine_(engine), names_(std::move(names)), source_(std::move(source)),
      plan_(std::move(plan)), editScan_(editScan) {
  engine_.attach(this);
}

CursorState::~CursorState() {
  // Ends before detaching, while the engine still knows the cursor and a failing close can be
  // reported. A cursor that has already ended has no source left to close.
  end();
  engine_.detach(this);
}

Status CursorState::start() {
  bool found = false;
  DB_RETURN_IF_ERROR(source_->next(&found));
  eof_ = bof_ = !found;
  return Status::ok();
}

int CursorState::fieldIndex(const std::string& name) const {
  auto field = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return equalsIgnoringCase(n, name); });
  return field == names_.end() ? 0 : int(field - names_.begin()) + 1;
}

// Const because reading a field can fail too; that is why error_ is mutable. The cursor keeps its
// first error, while the engine is given each one as long as it is open.
void CursorState::report(const Status& status) const {
  if (error_.isOk()) error_ = status;
  if (engine_.isOpen()) engine_.setEngineError(status);
}

void CursorState::fail(const Status& status) {
  report(status);
  end();
}

void CursorState::moveNext() {
  pending_.clear();
  if (!source_) return;
  if (eof_) {
    if (!plan_ || !plan_->plain()) return;
    // A plain result begins its scans again, on the rows as they are now: those the last
    // pass accepted, while the file has not changed since.
    std::optional<TableScan::Pass> pass = editScan_ ? editScan_->wholePass() : std::nullopt;
    Status closed = source_->close();
    if (!closed) return fail(closed);
    Status opened = plan_->open(engine_.file(), source_, &editScan_);
    if (!opened) return fail(opened);
    if (pass && editScan_ && pass->changes == engine_.file().rowChangeCount()) {
      editScan_->follow(std::move(*pass));
      ++engine_.shortcuts().passesFollowed;
    }
  }
  bool found = false;
  rowGone_ = false;
  Status moved = source_->next(&found);
  if (!moved) return fail(moved);
  eof_ = !found;
  // A result that was empty when the cursor was made and has rows now reads them.
  if (found) bof_ = false;
}

void CursorState::deleteRecord() {
  if (!editScan_ || !source_ || eof_) return;
  Status deleted = engine_.allOrNothing([this] { return editScan_->cursor().deleteCurrent(); });
  if (!deleted) return report(deleted);
  // The cursor stays on the deleted row; the flag makes update skip it until moveNext clears the
  // flag.
  rowGone_ = true;
}

void CursorState::update() {
  // Worked out before editing_ is cleared, since it depends on it. An update with nothing to write
  // still ends the edit.
  bool wanted = editing_ && !pending_.empty() && editScan_ && source_ && !eof_ && !rowGone_;
  editing_ = false;
  if (!wanted) return;
  PendingValues values;
  // Field indexes count from 1 here and from 0 in the scan.
  for (const auto& [index, text] : pending_) values.emplace_back(editScan_->fieldColumn(size_t(index - 1)), text);
  // The table's columns as they are now: one added since the cursor was made keeps its value.
  const TableInfo& table = engine_.currentTable(editScan_->table());
  bool replaced = false;
  Status updated = engine_.allOrNothing(
      [&] { return updateCurrentRow(engine_.file(), table, editScan_->cursor(), values, &replaced); });
  if (!updated) return report(updated);  // nothing of it was kept
  // pending_ is left filled, so the fields go on showing the new texts until the cursor moves.
  rowGone_ = replaced;
}

void CursorState::close() {
  pending_.clear();
  end();
}

void CursorState::end() {
  // The flag and the scan pointer go before the source does, so nothing can reach a row of a
  // closed source. The null check below makes a second call harmless.
  eof_ = true;
  editScan_ = nullptr;
  if (!source_) return;
  Status closed = source_->close();
  source_.reset();
  if (!closed) report(closed);
}

// The pointer leads into pending_, so it holds only until setText adds an entry or a move or close
// clears the list.
const std::string* CursorState::pendingText(int index) const {
  auto value = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == index; });
  return value == pending_.end() ? nullptr : &value->second;
}

std::string CursorState::text(int index) const {
  if (!hasRow()) return {};
  if (const std::string* pending = pendingText(index)) return *pending;
  return textOf(source_->value(size_t(index - 1)));
}

std::string CursorState::textOf(const tree::ColumnView& value) const {
  Status read;
  std::string text = fieldText(engine_.file(), value, &read);
  if (!read) report(read);
  return text;
}

std::string_view CursorState::textView(int index) const {
  if (!hasRow()) return {};
  if (const std::string* pending = pendingText(index)) return *pending;
  const tree::ColumnView value = source_->value(size_t(index - 1));
  if (value.type == format::type::kVarchar || value.type == format::type::kRaw) return value.bytes;
  // Sized for all fields at once, so converting another field never moves the strings: a view from
  // textView(1) outlives a call of textView(2).
  if (converted_.size() < names_.size()) converted_.resize(names_.size());
  return converted_[size_t(index - 1)] = textOf(value);
}

std::optional<tree::ColumnView> CursorState::stored(int index) const {
  // A pending text hides the stored value, so that a caller does not take the old value for the
  // current one.
  if (!hasRow() || pendingText(index)) return std::nullopt;
  return source_->value(size_t(index - 1));
}

void CursorState::setText(int index, std::string text) {
  if (!editing_) return;
  // An existing entry is overwritten, which keeps one text per field; the last one set is written.
  auto value = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == index; });
  if (value != pending_.end()) {
    value->second = std::move(text);
  } else {
    pending_.emplace_back(index, std::move(text));
  }
}

}  // namespace db::sql
