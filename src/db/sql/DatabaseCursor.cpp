// DatabaseCursor and DatabaseCursorField: the public face of a cursor over its state.
#include <algorithm>
#include <climits>
#include <cmath>

#include "db/pagestore/Format.h"
#include "db/sql/Conversions.h"
#include "db/sql/CursorState.h"
#include "db/Database.h"

namespace db {

// Passes each cursor call on to its CursorState and converts fields between stored values, text
// and C++ types. A field holds a shared pointer to its cursor and an index, so it keeps the cursor
// alive and reads whatever row is current when asked. Number and boolean reads try the stored
// value first and fall back to its text; typed writes all become text and go through the
// StringValue setter.
DatabaseCursor::~DatabaseCursor() = default;  // the state ends its row source

bool DatabaseCursor::eof() const { return state_->eof(); }
bool DatabaseCursor::bof() const { return state_->bof(); }
int DatabaseCursor::FieldCount() const { return state_->fieldCount(); }
void DatabaseCursor::MoveNext() { state_->moveNext(); }
void DatabaseCursor::DeleteRecord() { state_->deleteRecord(); }
void DatabaseCursor::Edit() { state_->edit(); }
void DatabaseCursor::Update() { state_->update(); }
void DatabaseCursor::Close() { state_->close(); }
bool DatabaseCursor::Error() const { return !state_->error().isOk(); }
int DatabaseCursor::ErrorCode() const { return state_->error().code(); }
std::string DatabaseCursor::ErrorMessage() const { return state_->error().message(); }

std::optional<DatabaseCursorField> DatabaseCursor::Field(const std::string& name) {
  int index = state_->fieldIndex(name);
  // Fields count from 1, which leaves 0 free to mean that no field has this name.
  if (index == 0) return std::nullopt;
  return DatabaseCursorField(shared_from_this(), index);
}

std::optional<DatabaseCursorField> DatabaseCursor::IdxField(int index) {
  if (index < 1 || index > state_->fieldCount()) return std::nullopt;
  return DatabaseCursorField(shared_from_this(), index);
}

std::string DatabaseCursorField::Name() const { return cursor_->state_->fieldName(index_); }
std::string DatabaseCursorField::StringValue() const { return cursor_->state_->text(index_); }
std::string_view DatabaseCursorField::StringView() const { return cursor_->state_->textView(index_); }
void DatabaseCursorField::StringValue(const std::string& text) { cursor_->state_->setText(index_, text); }

double DatabaseCursorField::DoubleValue() const {
  auto stored = cursor_->state_->stored(index_);
  if (auto number = stored ? sql::numericValue(*stored) : std::nullopt) return *number;
  return sql::val(StringValue());
}

int DatabaseCursorField::IntegerValue() const {
  double number = DoubleValue();
  // NaN has to go first, since clamp would let it through and converting it to int is undefined.
  // Other values lose their fraction and are then held to the range of int: -2.7 gives -2,
  // 3000000000 gives 2147483647.
  if (std::isnan(number)) return 0;
  return int(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
}

bool DatabaseCursorField::BooleanValue() const {
  auto stored = cursor_->state_->stored(index_);
  // The emptiness test guards the read of the first byte; a boolean without bytes is judged by its
  // text instead.
  if (stored && stored->type == format::type::kBoolean && !stored->bytes.empty()) return stored->bytes[0] != 0;
  return sql::readBoolean(StringValue());
}

void DatabaseCursorField::IntegerValue(int value) { StringValue(std::to_string(value)); }
void DatabaseCursorField::DoubleValue(double value) { StringValue(sql::str(value)); }
void DatabaseCursorField::BooleanValue(bool value) { StringValue(value ? "true" : "false"); }

}  // namespace db
