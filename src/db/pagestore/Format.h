// The bytes of a database file: header fields, page layout, page kinds, entry layout,
// type codes and the collation and upper-case byte tables. Every other part of the engine
// takes its offsets and constants from here.
#pragma once

#include <array>
#include <cstdint>

#include "db/pagestore/OpenError.h"

namespace db::format {

// File header (64 bytes at offset 0). Every integer in the file is big-endian.
constexpr uint32_t kMagic = 0xFEEDDBDB;
constexpr uint32_t kVersion = kFormatVersion;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kHeaderMagic = 0;
constexpr uint32_t kHeaderVersion = 4;
constexpr uint32_t kHeaderTransaction = 8;
constexpr uint32_t kHeaderOpenFlag = 12;
constexpr uint32_t kHeaderNextRowId = 16;
constexpr uint32_t kHeaderMasterRoot = 20;
// Entries hold their transaction's number in 24 bits: a file's transaction number is never more.
constexpr uint32_t kMostTransactions = 0xFFFFFF;
// The words a commit changes (transaction, open-transaction flag, next row ID, master root)
// lie side by side, so that it writes them as one run; clearing the flag of an interrupted
// change writes the flag and the next row ID after it, also as one run.
static_assert(kHeaderOpenFlag == kHeaderTransaction + 4 && kHeaderNextRowId == kHeaderOpenFlag + 4 &&
              kHeaderMasterRoot == kHeaderNextRowId + 4);
constexpr uint32_t kHeaderCommitWords = kHeaderTransaction;
constexpr uint32_t kHeaderCommitWordsSize = kHeaderMasterRoot + 4 - kHeaderCommitWords;  // 16
constexpr uint32_t kHeaderFlagWords = kHeaderOpenFlag;
constexpr uint32_t kHeaderFlagWordsSize = kHeaderNextRowId + 4 - kHeaderFlagWords;  // 8

// Pages: 8192 bytes at 64 + n * 8192; an 18-byte page header, then the data area.
constexpr uint32_t kPageSize = 8192;
constexpr uint32_t kPageHeaderSize = 18;
constexpr uint32_t kPageCapacity = kPageSize - kPageHeaderSize;  // 8174: also the largest entry
constexpr uint32_t kPageKind = 0;
constexpr uint32_t kPageLineage = 4;
constexpr uint32_t kPageTransaction = 8;
constexpr uint32_t kPageNextChanged = 12;
constexpr uint32_t kPageUsed = 16;
constexpr uint32_t kNoPage = 0xFFFFFFFF;  // ends the chain of changed pages

constexpr uint32_t kCatalogLeaf = 0xBEEF0002;
constexpr uint32_t kTableLeaf = 0xBEEF0003;
constexpr uint32_t kInterior = 0x0001BEEF;

constexpr uint64_t pageOffset(uint32_t page) { return kHeaderSize + uint64_t(page) * kPageSize; }

// Entries: u16 length, u8 status, u24 transaction; leaf entries then a u32 row ID.
constexpr uint32_t kEntryLength = 0;
constexpr uint32_t kEntryStatus = 2;
constexpr uint32_t kEntryTransaction = 3;
constexpr uint32_t kEntryRowId = 6;
constexpr uint32_t kLeafContent = 10;
// An entry keeps the low 24 bits of the transaction that wrote or deleted it.
constexpr uint32_t kEntryTransactionMask = kMostTransactions;
constexpr uint8_t kLive = 0x41;     // "A"
constexpr uint8_t kDeleted = 0x44;  // "D"

// Interior entries: u16 child entry count, u32 child page, then the separator key.
constexpr uint32_t kInteriorCount = 6;
constexpr uint32_t kInteriorChild = 8;
constexpr uint32_t kInteriorKey = 12;

// Master catalog entries: u32 root page, u32 name length, name bytes.
constexpr uint32_t kCatalogRoot = 10;
constexpr uint32_t kCatalogNameLength = 14;
constexpr uint32_t kCatalogName = 18;

// Names of the catalog trees.
constexpr const char* kTablesTree = "sys$tables";
constexpr const char* kFieldsTree = "sys$fields";
constexpr const char* kBlobTree = "sys$blob";

// Column ids in the rows of the catalog tables.
namespace tablesColumn {
constexpr uint8_t kTableId = 0;
constexpr uint8_t kName = 1;
}  // namespace tablesColumn
namespace fieldsColumn {
constexpr uint8_t kTableId = 0;
constexpr uint8_t kOrdinal = 1;
constexpr uint8_t kName = 2;
constexpr uint8_t kNullAllowed = 3;
constexpr uint8_t kType = 4;
constexpr uint8_t kKeyPosition = 5;  // absent for columns outside the primary key
}  // namespace fieldsColumn
constexpr uint8_t kBlobColumn = 1;  // the one column of a sys$blob row (raw bytes)

// Type codes of row items and columns.
namespace type {
constexpr uint8_t kNone = 0;
constexpr uint8_t kSmallint = 2;
constexpr uint8_t kInteger = 3;
constexpr uint8_t kVarchar = 5;
constexpr uint8_t kFloat = 6;
constexpr uint8_t kDouble = 7;
constexpr uint8_t kDate = 8;
constexpr uint8_t kTime = 9;
constexpr uint8_t kTimestamp = 10;  // parsed, never storable
constexpr uint8_t kBoolean = 12;
constexpr uint8_t kRaw = 14;
constexpr uint8_t kLongVarchar = 15;
constexpr uint8_t kLongVarbinary = 16;
// A long value is stored in sys$blob; the row holds its 4-byte reference.
constexpr bool isLong(uint8_t type) { return type == kLongVarchar || type == kLongVarbinary; }
}  // namespace type

// Long values in sys$blob: a u32 kind, then up to 4000 bytes (chunk) or 8-byte pairs (index).
constexpr uint32_t kBlobChunk = 0;
constexpr uint32_t kBlobIndex = 1;
constexpr uint32_t kChunkSize = 4000;
constexpr uint32_t kPairsPerIndex = 500;

// Byte order of keys: letters alphabetical, upper case just before lower case.
constexpr std::array<uint8_t, 256> kCollation = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
    32,  34,  35,  40,  41,  42,  43,  44,  47,  48,  49,  50,  51,  52,  53,  54,
    55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,
    71,  72,  88,  90,  94,  96,  106, 110, 112, 114, 125, 127, 129, 131, 133, 137,
    153, 155, 157, 159, 162, 164, 174, 176, 178, 180, 184, 186, 187, 188, 189, 190,
    191, 79,  89,  92,  95,  101, 107, 111, 113, 119, 126, 128, 130, 132, 135, 144,
    154, 156, 158, 160, 163, 169, 175, 177, 179, 181, 185, 192, 193, 194, 195, 196,
    76,  78,  91,  97,  134, 141, 168, 80,  81,  82,  83,  84,  85,  93,  102, 103,
    104, 105, 121, 122, 123, 124, 136, 145, 146, 147, 148, 149, 170, 171, 172, 173,
    197, 198, 199, 200, 201, 202, 203, 161, 204, 205, 206, 207, 208, 209, 86,  143,
    210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 87,  150,
    224, 225, 226, 227, 228, 229, 230, 36,  37,  231, 33,  74,  77,  142, 151, 152,
    232, 233, 38,  39,  45,  46,  234, 235, 182, 183, 236, 237, 238, 239, 108, 109,
    240, 241, 242, 243, 244, 75,  99,  73,  100, 98,  115, 117, 118, 116, 138, 140,
    245, 139, 165, 167, 166, 120, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

// Case-insensitive comparisons map both sides through this table (Roman upper case).
constexpr std::array<uint8_t, 256> makeUpperCase() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  for (int c = 0x61; c <= 0x7A; ++c) table[c] = uint8_t(c - 0x20);
  constexpr uint8_t pairs[][2] = {
      {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81},
      {0x8D, 0x82}, {0x8E, 0x83}, {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA},
      {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC}, {0x96, 0x84}, {0x97, 0xEE}, {0x98, 0xF1},
      {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3},
      {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9}, {0xF5, 0x49},
  };
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  return table;
}
constexpr std::array<uint8_t, 256> kUpperCase = makeUpperCase();

}  // namespace db::format
