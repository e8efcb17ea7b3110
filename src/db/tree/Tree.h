// Table trees and long values: the operations the statement layer uses on the trees of a
// database file. Byte strings are std::string; row images and keys follow the file format.
//
// Several cursors may be open on one file while rows are inserted, deleted or replaced
// through another cursor or insertRow: a cursor whose pages change under it takes note of
// its row first (its image stays readable) and finds its place again by key and row ID on
// its next move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/Status.h"
#include "db/pagestore/DatabaseFile.h"

namespace db::tree {

// Column ids of the key columns, in key order; empty for trees ordered by row ID.
using KeyColumns = std::vector<uint8_t>;

// One column item of a row: column id, type code and the value bytes as stored after the
// type code (big-endian integers; for varchar and raw bytes the text only — the u32 length
// is added by buildRowImage).
struct Item {
  uint8_t column;
  uint8_t type;
  std::string value;
};

// A column of the current row, viewed in place: type 0 when the row has no item for it.
// For varchar and raw bytes `bytes` is the text without its length prefix.
struct ColumnView {
  uint8_t type = 0;
  std::string_view bytes;
};

// An item whose value lies elsewhere: a row written again keeps its old values where they are.
struct ItemRef {
  uint8_t column;
  uint8_t type;
  std::string_view value;
};

// A row image with zero status, transaction and row ID, items in the order given.
// Fails with code::kRowTooLarge when the image exceeds a page.
Status buildRowImage(const std::vector<Item>& items, std::string& image);
Status buildRowImage(const std::vector<ItemRef>& items, std::string& image);
// The length of the row image whose items are varchars of `textBytes` bytes each, in order.
size_t varcharRowImageSize(std::initializer_list<size_t> textBytes);

// The key piece sequence for a list of values (one Item per key column, in key order;
// an Item of type 0 stands for NULL). Also used to build search keys.
std::string encodeKey(const std::vector<Item>& values);

// Reads column `column` of a row image (entry bytes from offset 0).
ColumnView columnOf(std::string_view rowImage, uint8_t column);

class TreeCursor {
 public:
  // Opens the tree named `name` (ignoring case) among the live master catalog entries.
  // Leaves `out` empty (and returns ok) when no tree has that name.
  static Status open(pagestore::DatabaseFile& file, const std::string& name,
                     KeyColumns keyColumns, std::optional<std::string> keyPrefix,
                     std::unique_ptr<TreeCursor>& out);
  ~TreeCursor();  // closes (writing deferred rows) when not yet closed

  // Positions on the first live entry whose key is not less than `key`.
  Status seek(const std::string& key, bool* equalKeyFound);
  // Positions on the entry with `key` and `rowId` (of any status), so that next() moves on
  // from it as a scan standing on that row would; when there is none, next() gives the first
  // live entry after `key`.
  void resumeAfter(std::string key, uint32_t rowId);
  // Moves to the next live leaf entry in key order; *found is false at the end (the cursor
  // has then written its deferred rows).
  Status next(bool* found);

  uint32_t rowId() const;                // of the current entry
  // The current entry's bytes (valid until the next call). When its page cannot be read the
  // view holds what is known (the short columns, perhaps nothing) and next() reports it.
  std::string_view rowImage() const;
  // A copy of the current entry read from its page, or the reason it cannot be read: what a
  // change of the row builds on.
  Status readRowImage(std::string& image);
  // The same in place: valid until this cursor moves or the tree changes.
  Status readRowImage(std::string_view* image);
  ColumnView column(uint8_t id) const;   // a column of the current entry

  Status deleteCurrent();                       // marks the current entry deleted
  // Marks it deleted and writes newImage (maybe deferred). A row deleted meanwhile (by another
  // cursor or statement) stays deleted: nothing is written and *replaced says so.
  Status replaceCurrent(std::string newImage, bool* replaced = nullptr);
  Status close();                               // writes deferred rows, releases pages
  // Writes deferred rows and goes back before the first entry, as the cursor stood when it
  // was opened (*written tells how the writing went); false when it is closed.
  bool rewind(Status* written);
  // From now on a row written with a changed key is refused when a live row has its key
  // (code 2003, "Insert failed: primary key violation"), when it is written at the scan's end.
  void refuseEqualKeys();

  struct State;

 private:
  explicit TreeCursor(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Creates a tree with a fresh table leaf as root and its master catalog entry.
Status createTree(pagestore::DatabaseFile& file, const std::string& name);

// Inserts a row image into the tree `treeName`, stamping status, transaction and a new row
// ID; with `unique` an equal key anywhere in the tree refuses it (code 2003,
// "Insert failed: primary key violation"). *rowId receives the row ID given out.
Status insertRow(pagestore::DatabaseFile& file, const std::string& treeName, std::string image,
                 const KeyColumns& keyColumns, bool unique, uint32_t* rowId = nullptr);

// Long values in sys$blob.
Status putLongValue(pagestore::DatabaseFile& file, std::string_view bytes, uint32_t* rowId);
Status getLongValue(pagestore::DatabaseFile& file, uint32_t rowId, std::string* bytes);
Status deleteLongValue(pagestore::DatabaseFile& file, uint32_t rowId);

}  // namespace db::tree
