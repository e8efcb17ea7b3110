// Keys of tree entries: the piece encoding of column values, the key of a leaf entry (row
// ID, catalog name or key columns) and the byte order keys are compared in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/tree/Tree.h"

namespace db::tree {

// Appends the key piece of one value (type 0: NULL) to `out`.
void appendKeyPiece(std::string& out, uint8_t type, std::string_view value);

// The key of a master catalog entry named `name`: 0x01 0x01, the collated name, 0x00.
std::string catalogKey(std::string_view name);

// The key of a row of a tree without key columns: its row ID, as an entry holds it.
std::string rowIdKey(uint32_t rowId);

// Replaces `out` with the key of the leaf entry `entry` of a page of `leafKind`.
void leafKey(uint32_t leafKind, const KeyColumns& keyColumns, std::string_view entry, std::string& out);

// The key of an interior entry: its bytes after the fixed 12.
std::string_view interiorKey(std::string_view entry);

// Unsigned byte order; a proper prefix sorts first.
int compareKeys(std::string_view a, std::string_view b);

// Case-insensitive equality of names through the upper-case table.
bool namesEqualIgnoringCase(std::string_view a, std::string_view b);

// Largest key a separator can carry: an interior entry must fit in a page.
constexpr size_t kMaxKeyLength = format::kPageCapacity - format::kInteriorKey;

}  // namespace db::tree
