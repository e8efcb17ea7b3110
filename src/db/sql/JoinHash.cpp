// A table read ahead for a join; see JoinHash.h.
#include "db/sql/JoinHash.h"

#include <algorithm>
#include <cmath>

#include "db/pagestore/Format.h"
#include "db/pagestore/Limits.h"
#include "db/sql/Bytes.h"
#include "db/sql/Conversions.h"
#include "db/sql/FieldText.h"
#include "db/sql/RowKey.h"
#include "db/sql/Filter.h"
#include "db/tree/LeafReading.h"
#include "db/tree/RowItems.h"
#include "db/tree/RowCount.h"
#include "db/tree/TableLeaves.h"

namespace db::sql {

namespace type = format::type;

namespace {

// Each kind of value compares with a literal in its own way; a key begins with its kind.
constexpr char kWhole = 'I', kSingle = 'F', kDouble = 'D', kText = 'T', kDate = 'Y', kTime = 'Z';

std::optional<std::string> numberKey(char kind, double value) {
  if (std::isnan(value)) return std::nullopt;  // equal to nothing
  if (value == 0) value = 0;                   // -0 equals 0
  std::string key(1, kind);
  appendU64(key, std::bit_cast<uint64_t>(value));
  return key;
}

std::string textKey(std::string_view text) {
  std::string key(1, kText);
  for (char c : text) key.push_back(char(format::kUpperCase[uint8_t(c)]));
  return key;
}

std::optional<std::string> tripleKey(char kind, const std::optional<Triple>& triple) {
  if (!triple) return std::nullopt;
  std::string key(1, kind);
  for (uint16_t part : triple->parts) appendU16(key, part);
  return key;
}

// What a stored value other than a whole number equals, as literalKey gives it for a literal;
// none for a value "=" never holds for.
std::optional<std::string> storedKey(const tree::ColumnView& value) {
  switch (value.type) {
    case type::kFloat:
    case type::kDouble: {
      auto number = numericValue(value);
      return number ? numberKey(value.type == type::kFloat ? kSingle : kDouble, *number) : std::nullopt;
    }
    case type::kVarchar: return textKey(value.bytes);
    case type::kDate:
    case type::kTime:
      if (value.bytes.size() < 6) return std::nullopt;
      return std::string(1, value.type == type::kDate ? kDate : kTime) + std::string(value.bytes.substr(0, 6));
    default: return std::nullopt;
  }
}

// The value a literal's text stands for when compared by "=" with a stored value of type
// `columnType` (not a whole number), as Filter's tests read it; none when it equals no stored value.
std::optional<std::string> literalKey(uint8_t columnType, std::string_view text) {
  switch (columnType) {
    case type::kFloat: return numberKey(kSingle, double(float(val(text))));
    case type::kDouble: return numberKey(kDouble, val(text));
    case type::kVarchar: return textKey(text);
    case type::kDate: return tripleKey(kDate, readDate(text));
    case type::kTime: return tripleKey(kTime, readTime(text));
    default: return std::nullopt;
  }
}

bool isWholeNumber(uint8_t columnType) { return columnType == type::kSmallint || columnType == type::kInteger; }

size_t slotIndex(int64_t value, size_t mask) {
  uint64_t mixed = uint64_t(value) * 0x9E3779B97F4A7C15ull;
  return size_t(mixed ^ (mixed >> 29)) & mask;
}

}  // namespace

Status JoinHash::build(pagestore::DatabaseFile& file, std::shared_ptr<const TableInfo> table, GroupBy groupBy,
                       const std::vector<uint8_t>& kept, std::unique_ptr<JoinHash>& out) {
  out.reset();
  std::optional<tree::TableLeaves> leaves;
  DB_RETURN_IF_ERROR(tree::TableLeaves::open(file, table->treeName(), leaves));
  if (!leaves) return Status::ok();  // the scan tells that the tree is missing
  auto hash = std::make_unique<JoinHash>();
  hash->changes_ = file.rowChangeCount();
  hash->keyColumns_ = table->key;
  hash->kept_ = kept;
  hash->kept_.insert(hash->kept_.end(), table->key.begin(), table->key.end());
  hash->kept_.push_back(groupBy.column);
  std::sort(hash->kept_.begin(), hash->kept_.end());
  hash->kept_.erase(std::unique(hash->kept_.begin(), hash->kept_.end()), hash->kept_.end());
  const size_t width = hash->kept_.size();
  if (width >= kNotKept) return Status::ok();  // more columns than cells can be told apart: no hash
  hash->cellOf_.fill(kNotKept);
  for (size_t cell = 0; cell < width; ++cell) hash->cellOf_[hash->kept_[cell]] = uint8_t(cell);
  const size_t groupCell = hash->cellOf_[groupBy.column];
  if (groupBy.asLiteralFor) {
    hash->wholeNumbers_ = isWholeNumber(*groupBy.asLiteralFor);
    hash->keyType_ = *groupBy.asLiteralFor;
  }
  const size_t budget = limits().joinHashBytes;
  size_t bytes = 0;
  std::optional<char> kind;
  uint64_t leafCount = 0;
  DB_RETURN_IF_ERROR(tree::countLeafPages(file, table->treeName(), &leafCount));
  for (;;) {
    const uint8_t* image = nullptr;
    bool interior = false;
    DB_RETURN_IF_ERROR(leaves->next(&image, &interior));
    if (interior) return Status::ok();  // a cursor's walk reads such a tree
    if (!image) break;
    if (hash->rows_.empty()) hash->reserveFor(leafCount, image, budget);
    for (tree::LeafEntry entry : tree::LeafEntries(image)) {
      if (!entry.live()) continue;
      const size_t firstByte = hash->bytes_.size();
      DB_RETURN_IF_ERROR(hash->keep(entry.bytes()));
      const uint32_t index = uint32_t(hash->rows_.size());
      const tree::ColumnView value = hash->cellView(index * width + groupCell);
      std::optional<int64_t> number = wholeNumber(value);
      std::optional<std::string> key;
      if (groupBy.asLiteralFor) {
        // A whole number's text reads back as the same integer: only other values, or other
        // groups, need the text.
        if (!number || !hash->wholeNumbers_) {
          Status read;
          const std::string text = fieldText(file, value, &read);
          DB_RETURN_IF_ERROR(read);
          if (hash->wholeNumbers_) {
            number = readInteger(text);
          } else {
            number.reset();
            key = literalKey(*groupBy.asLiteralFor, text);
          }
        }
      } else {
        if (!number) key = storedKey(value);
        if (number || key) {
          const char rowKind = number ? kWhole : key->front();
          if (kind && *kind != rowKind) return Status::ok();  // values of two kinds: no groups
          kind = rowKind;
          hash->wholeNumbers_ = bool(number);
          hash->keyType_ = value.type;
        }
      }
      if (!number && !key) {  // no literal finds this row
        hash->cells_.resize(index * width);
        hash->bytes_.resize(firstByte);
        continue;
      }
      hash->rows_.push_back({entry.rowId()});
      bytes += hash->bytes_.size() - firstByte + width * sizeof(Cell) + sizeof(Row) + 2 * sizeof(Slot);
      if (number) {
        hash->addToGroup(*number, index);
      } else {
        bytes += key->size() + sizeof(Chain) + 32;
        hash->addToGroup(std::move(*key), index);
      }
      if (bytes > budget) return Status::ok();
    }
  }
  out = std::move(hash);
  return Status::ok();
}

// The kept columns of a live leaf entry as the row's cells; a row whose items do not read to
// its end is reported, as a cursor reports it.
Status JoinHash::keep(std::string_view entry) {
  const size_t firstCell = cells_.size();
  for (size_t cell = 0; cell < kept_.size(); ++cell) cells_.push_back(Cell{0, 0, 0});  // cheaper than a generic insert
  tree::ItemReader items(entry);
  for (tree::ItemView item; items.next(item);) {
    const uint8_t at = cellOf_[item.column];
    if (at == kNotKept) continue;
    Cell& cell = cells_[firstCell + at];
    if (cell.type != 0) continue;  // the first item of a column is its value
    cell = {item.type, uint32_t(bytes_.size()), uint32_t(item.end - item.valueStart)};
    bytes_.append(entry.substr(item.valueStart, item.end - item.valueStart));
  }
  return items.damaged() ? tree::damagedRow(entry) : Status::ok();
}

void JoinHash::append(Chain& chain, uint32_t row) {
  if (chain.last != kNoRow) rows_[chain.last].next = row;
  if (chain.first == kNoRow) chain.first = row;
  chain.last = row;
}

// The rows a table of `leaves` leaves like `firstLeaf` holds, room made for them once (within
// the budget) instead of grown row by row.
void JoinHash::reserveFor(uint64_t leaves, const uint8_t* firstLeaf, size_t budget) {
  size_t live = 0;
  for (tree::LeafEntry entry : tree::LeafEntries(firstLeaf)) live += entry.live();
  const size_t width = kept_.size();
  const size_t rowBytes = sizeof(Row) + width * sizeof(Cell) + 2 * sizeof(Slot);
  expectedRows_ = size_t(std::min<uint64_t>(std::max<uint64_t>(leaves, 1) * live, budget / rowBytes + 1));
  rows_.reserve(expectedRows_);
  cells_.reserve(expectedRows_ * width);
}

void JoinHash::addToGroup(int64_t value, uint32_t row) {
  if (2 * (slotsUsed_ + 1) > slots_.size()) {
    size_t size = std::max<size_t>(16, 2 * slots_.size());
    while (size < 2 * expectedRows_) size *= 2;
    std::vector<Slot> old(size, Slot{0, {kNoRow, kNoRow}});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (!slot.used()) continue;
      size_t at = slotIndex(slot.value, slots_.size() - 1);
      while (slots_[at].used()) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot;
    }
  }
  size_t at = slotIndex(value, slots_.size() - 1);
  while (slots_[at].used() && slots_[at].value != value) at = (at + 1) & (slots_.size() - 1);
  Slot& slot = slots_[at];
  if (!slot.used()) {
    slot.value = value;
    ++slotsUsed_;
  }
  append(slot.chain, row);
}

void JoinHash::addToGroup(std::string key, uint32_t row) {
  if (texts_.empty()) texts_.reserve(expectedRows_);
  append(texts_.try_emplace(std::move(key), Chain{kNoRow, kNoRow}).first->second, row);
}

const JoinHash::Slot* JoinHash::slotOf(int64_t value) const {
  if (slots_.empty()) return nullptr;
  for (size_t at = slotIndex(value, slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
    if (!slots_[at].used()) return nullptr;
    if (slots_[at].value == value) return &slots_[at];
  }
}

uint32_t JoinHash::first(int64_t number) const {
  const Slot* slot = slotOf(number);
  return slot ? slot->chain.first : kNoRow;
}

uint32_t JoinHash::first(const Literal& literal) const {
  // As literalKey reads the text: by the integer rule, which the literal has read already.
  if (wholeNumbers_) return first(literal.integer);
  if (texts_.empty()) return kNoRow;
  const std::optional<std::string> key = literalKey(keyType_, literal.text);
  if (!key) return kNoRow;
  auto group = texts_.find(*key);
  return group == texts_.end() ? kNoRow : group->second.first;
}

tree::ColumnView JoinHash::cellView(size_t cell) const {
  const Cell& at = cells_[cell];
  return {at.type, std::string_view(bytes_).substr(at.offset, at.size)};
}

tree::ColumnView JoinHash::column(uint32_t index, uint8_t id) const {
  const uint8_t at = cellOf_[id];
  return at == kNotKept ? tree::ColumnView{} : cellView(index * kept_.size() + at);
}

std::string JoinHash::key(uint32_t index) const { return rowKey(keyColumns_, rowId(index), RowView{this, index}); }

}  // namespace db::sql
