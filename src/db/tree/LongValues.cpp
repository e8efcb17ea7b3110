// Long values in sys$blob: values up to 4000 bytes are one chunk row; longer ones are cut
// into 4000-byte chunks listed by index rows of at most 500 (row ID, length) pairs, each
// further index beginning with a pair that leads to the index before it. Reading and
// deleting follow the pairs with an explicit stack and refuse a row met twice, so a
// damaged index cannot loop.
#include <functional>
#include <optional>
#include <unordered_set>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Rows.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

const KeyColumns kByRowId;

Status storeBlobRow(pagestore::DatabaseFile& file, TreeRef& blob, uint32_t kind, std::string_view data,
                    uint32_t* rowId) {
  std::string value(4, '\0');
  bytes::put32(reinterpret_cast<uint8_t*>(value.data()), kind);
  value.append(data);
  std::string image;
  DB_RETURN_IF_ERROR(buildRowImage({Item{kBlobColumn, type::kRaw, std::move(value)}}, image));
  return insertInto(file, blob, image, kByRowId, false, rowId);
}

void appendPair(std::string& index, uint32_t rowId, uint32_t length) {
  uint8_t pair[8];
  bytes::put32(pair, rowId);
  bytes::put32(pair + 4, length);
  index.append(reinterpret_cast<const char*>(pair), sizeof pair);
}

Status missing(uint32_t rowId) {
  return Status::error(code::kDamaged, "The long value row " + std::to_string(rowId) + " is missing or damaged");
}

// Visits every row of the long value `top` in pair order: `visit` gets the walker standing
// on the row, its kind and its data. A row that is missing or met a second time fails the
// walk when `strict`, and is passed over otherwise; so does, when `strict`, a chunk that holds
// other than the bytes its pair claims.
Status walkLongValue(pagestore::DatabaseFile& file, uint32_t top, bool strict,
                     const std::function<void(Walker&, uint32_t, std::string_view)>& visit) {
  TreeRef blob;
  DB_RETURN_IF_ERROR(requireTree(file, kBlobTree, &blob));
  Walker walker(file, blob, kByRowId);
  struct Pair {
    uint32_t rowId;
    std::optional<uint32_t> length;  // claimed by the index that names the row
  };
  std::vector<Pair> pending{{top, std::nullopt}};
  std::unordered_set<uint32_t> seen;
  while (!pending.empty()) {
    const auto [rowId, claimed] = pending.back();
    pending.pop_back();
    if (!seen.insert(rowId).second) {
      if (strict) return Status::error(code::kDamaged, "The long value " + std::to_string(top) + " refers to a row twice");
      continue;
    }
    uint8_t key[4];
    bytes::put32(key, rowId);
    bool found = false, equal = false;
    DB_RETURN_IF_ERROR(walker.seekLive(std::string_view(reinterpret_cast<const char*>(key), 4), &found, &equal));
    ColumnView value = equal ? columnOf(walker.entry(), kBlobColumn) : ColumnView{};
    uint32_t kind = value.type == type::kRaw && value.bytes.size() >= 4
                        ? bytes::get32(reinterpret_cast<const uint8_t*>(value.bytes.data()))
                        : kNoPage;
    if (kind != kBlobChunk && kind != kBlobIndex) {
      if (strict) return missing(rowId);
      continue;
    }
    std::string_view data = value.bytes.substr(4);
    if (strict && kind == kBlobChunk && claimed && *claimed != data.size())
      return Status::error(code::kDamaged, "The long value " + std::to_string(top) + " claims " + std::to_string(*claimed) +
                                               " bytes of its row " + std::to_string(rowId) + ", which holds " +
                                               std::to_string(data.size()));
    visit(walker, kind, data);
    const auto* pairs = reinterpret_cast<const uint8_t*>(data.data());
    if (kind == kBlobIndex)
      for (size_t pair = data.size() / 8; pair-- > 0;)
        pending.push_back({bytes::get32(pairs + pair * 8), bytes::get32(pairs + pair * 8 + 4)});
  }
  return Status::ok();
}

}  // namespace

Status putLongValue(pagestore::DatabaseFile& file, std::string_view bytes, uint32_t* rowId) {
  DB_RETURN_IF_ERROR(file.checkWritable());
  TreeRef blob;
  DB_RETURN_IF_ERROR(requireTree(file, kBlobTree, &blob));
  if (bytes.size() <= kChunkSize) return storeBlobRow(file, blob, kBlobChunk, bytes, rowId);
  std::string index;
  uint32_t pairs = 0;
  for (size_t offset = 0; offset < bytes.size(); offset += kChunkSize) {
    if (pairs == kPairsPerIndex) {  // full, and chunks remain: the next index begins with this one
      uint32_t indexId = 0;
      DB_RETURN_IF_ERROR(storeBlobRow(file, blob, kBlobIndex, index, &indexId));
      index.clear();
      appendPair(index, indexId, uint32_t(offset));
      pairs = 1;
    }
    std::string_view chunk = bytes.substr(offset, kChunkSize);
    uint32_t chunkId = 0;
    DB_RETURN_IF_ERROR(storeBlobRow(file, blob, kBlobChunk, chunk, &chunkId));
    appendPair(index, chunkId, uint32_t(chunk.size()));
    ++pairs;
  }
  return storeBlobRow(file, blob, kBlobIndex, index, rowId);
}

Status getLongValue(pagestore::DatabaseFile& file, uint32_t rowId, std::string* bytes) {
  bytes->clear();
  Status status = walkLongValue(file, rowId, true, [bytes](Walker&, uint32_t kind, std::string_view data) {
    if (kind == kBlobChunk) bytes->append(data);
  });
  if (!status) bytes->clear();
  return status;
}

Status deleteLongValue(pagestore::DatabaseFile& file, uint32_t rowId) {
  DB_RETURN_IF_ERROR(file.checkWritable());
  return walkLongValue(file, rowId, false, [&file](Walker& walker, uint32_t, std::string_view) {
    page::setStatus(walker.changeEntry(), kDeleted, file.transactionNumber());
  });
}

}  // namespace db::tree
