// The structural check (see Check.h). Each tree is walked depth first; every live leaf key
// must lie between the separators that lead to it and follow the previous live key. The
// leftmost page of each level is the one the level began with: its lineage is its own
// number, its first entry (on interior levels) has the empty key, and every other page of
// the level carries its number as lineage and begins with a real separator. The key
// columns of user tables come from the rows of sys$fields. Then the trees of deleted
// catalog entries are walked for their pages, and every page no tree reached is read raw:
// only an all-zero one is free.
#include "db/tree/Check.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/Keys.h"
#include "db/tree/RowItems.h"
#include "db/tree/Walker.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

namespace {

struct CatalogEntry {
  std::string name;
  uint32_t root;
};

class Checker {
 public:
  Checker(pagestore::DatabaseFile& file, RowIds rowIds)
      : file_(file), seen_(file.pageCount(), false), rowIds_(rowIds),
        interruptedTransaction_((file.transactionNumber() - 1) & format::kEntryTransactionMask) {}

  std::vector<std::string> run();
  uint32_t largestRowId() const { return largestRowId_; }

 private:
  struct Bound {
    // Both ends are inclusive because rows with equal keys may lie on both sides of a separator.
    std::optional<std::string> low, high;  // inclusive; none at the tree's edges
  };
  // The state of one tree's walk, passed by reference through the recursion so that pages can be
  // checked against those visited before them.
  struct TreeState {
    std::string name;
    uint32_t leafKind;
    KeyColumns keys;
    std::vector<std::optional<uint32_t>> levelStart;  // the leftmost page of each level, by depth
    // The key of the last live row seen, carried from leaf to leaf, so order is also checked
    // across page borders.
    std::optional<std::string> lastKey;
    // Lets run() gather facts from system trees during the same walk that checks them.
    std::function<void(std::string_view)> onLiveEntry;
    std::function<void(std::string_view)> onDeletedEntry;
  };

  void checkTree(TreeState& tree, uint32_t root);
  bool enterPage(const TreeState& tree, uint32_t number, size_t depth, pagestore::PageRef& ref);
  void checkPage(TreeState& tree, uint32_t number, size_t depth, const Bound& bound);
  void checkLeafEntries(TreeState& tree, uint32_t number, const uint8_t* image, const Bound& bound);
  void problem(const TreeState& tree, uint32_t number, const std::string& what) {
    problems_.push_back(at(tree, number) + ": " + what);
  }
  void collectKeyColumns(std::string_view fieldsRow);
  void collectBlobRow(std::string_view row);
  void checkLength();
  // The row ID (or table identifier) `id` of the leaf entry `entry` lies below the counter.
  void checkRowId(const std::string& where, std::string_view entry, uint32_t id, const char* what);
  static std::string at(const TreeState& tree, uint32_t number) { return tree.name + ", page " + std::to_string(number); }
  void checkItems(const TreeState& tree, uint32_t number, uint32_t offset, std::string_view entry);
  void walkDeletedTree(const CatalogEntry& entry, uint32_t number, size_t depth);
  void checkUnreached();

  pagestore::DatabaseFile& file_;
  std::vector<bool> seen_;
  std::vector<std::string> problems_;
  std::vector<CatalogEntry> catalog_;
  std::vector<CatalogEntry> deletedCatalog_;  // entries a rollback deleted: their trees are free
  std::map<std::string, std::map<int, uint8_t>> keyColumns_;  // tree name -> key position -> column
  struct BlobRow {
    uint32_t kind;
    size_t size;  // of its data
  };
  struct BlobReference {
    uint32_t index, referenced, length;  // a pair of an index row
  };
  void checkLongValues();
  std::unordered_map<uint32_t, BlobRow> blobRows_;
  std::vector<BlobReference> blobReferences_;
  uint32_t largestRowId_ = 0;
  RowIds rowIds_;
  uint32_t interruptedTransaction_;  // with KeepInterruptedChange: the change left unfinished
};

// Gives -1 for a value of another type or an unexpected width, so callers treat it like a stored
// negative number. A smallint is sign-extended.
int32_t integerOf(const ColumnView& view) {
  if (view.type == type::kInteger && view.bytes.size() == 4)
    return int32_t(bytes::get32(reinterpret_cast<const uint8_t*>(view.bytes.data())));
  if (view.type == type::kSmallint && view.bytes.size() == 2)
    return int16_t(bytes::get16(reinterpret_cast<const uint8_t*>(view.bytes.data())));
  return -1;
}

void Checker::collectKeyColumns(std::string_view row) {
  ColumnView position = columnOf(row, fieldsColumn::kKeyPosition);
  // A column without a key position is not part of its table's key.
  if (position.type == type::kNone) return;
  int32_t table = integerOf(columnOf(row, fieldsColumn::kTableId));
  int32_t ordinal = integerOf(columnOf(row, fieldsColumn::kOrdinal));
  // The upper limit keeps the ordinal within the uint8_t it is stored as.
  if (table < 0 || ordinal < 0 || ordinal > 255) return;
  // For table 7, a column with ordinal 2 at key position 0 is stored as keyColumns_["7"][0] = 2.
  keyColumns_[std::to_string(table)][integerOf(position)] = uint8_t(ordinal);
}

void Checker::collectBlobRow(std::string_view row) {
  uint32_t rowId = page::rowId(reinterpret_cast<const uint8_t*>(row.data()));
  ColumnView value = columnOf(row, kBlobColumn);
  const bool holdsKind = value.type == type::kRaw && value.bytes.size() >= 4;
  const auto* data = reinterpret_cast<const uint8_t*>(value.bytes.data());
  const uint32_t kind = holdsKind ? bytes::get32(data) : kNoPage;
  blobRows_[rowId] = {kind, holdsKind ? value.bytes.size() - 4 : 0};
  if (kind != kBlobIndex) return;
  for (size_t at = 4; at + 8 <= value.bytes.size(); at += 8)
    blobReferences_.push_back({rowId, bytes::get32(data + at), bytes::get32(data + at + 4)});
}

// Every pair of an index row names a row of sys$blob, one of chunks as long as the pair says,
// and no index leads back to itself.
void Checker::checkLongValues() {
  std::unordered_map<uint32_t, std::vector<uint32_t>> indexesOf;  // index row -> the index rows it names
  for (const BlobReference& pair : blobReferences_) {
    const std::string index = "Tree sys$blob: the index row " + std::to_string(pair.index);
    auto found = blobRows_.find(pair.referenced);
    if (found == blobRows_.end()) {
      problems_.push_back(index + " refers to row " + std::to_string(pair.referenced) + ", which does not exist");
    } else if (found->second.kind == kBlobIndex) {
      indexesOf[pair.index].push_back(pair.referenced);
    } else if (found->second.kind == kBlobChunk && found->second.size != pair.length) {
      problems_.push_back(index + " claims " + std::to_string(pair.length) + " bytes of row " +
                          std::to_string(pair.referenced) + ", which holds " + std::to_string(found->second.size));
    }
  }
  // Depth first through the index rows: one met again on the path it leads from is a loop.
  enum class Mark { Unvisited, OnPath, Done };
  std::unordered_map<uint32_t, Mark> marks;
  for (const auto& [start, named] : indexesOf) {
    if (marks[start] != Mark::Unvisited) continue;
    std::vector<std::pair<uint32_t, size_t>> path{{start, 0}};
    marks[start] = Mark::OnPath;
    while (!path.empty()) {
      auto& [row, next] = path.back();
      const std::vector<uint32_t>& children = indexesOf[row];
      if (next == children.size()) {
        marks[row] = Mark::Done;
        path.pop_back();
        continue;
      }
      const uint32_t child = children[next++];
      if (marks[child] == Mark::OnPath)
        return problems_.push_back("Tree sys$blob: the index row " + std::to_string(child) + " leads back to itself");
      if (marks[child] == Mark::Unvisited) {
        marks[child] = Mark::OnPath;
        path.emplace_back(child, 0);
      }
    }
  }
}

// The name is copied out, so the result outlasts the page image that the entry points into.
CatalogEntry catalogEntryOf(std::string_view entry) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
  return {std::string(entry.substr(kCatalogName, bytes::get32(bytes + kCatalogNameLength))), bytes::get32(bytes + kCatalogRoot)};
}

void Checker::checkLength() {
  uint64_t length = 0;
  Status measured = file_.measureLength(&length);
  if (!measured) return problems_.push_back("The file's length cannot be read: " + measured.message());
  // The size is compared with the header first, since the unsigned subtraction would wrap for a
  // shorter file.
  if (length < kHeaderSize || (length - kHeaderSize) % kPageSize != 0)
    problems_.push_back("The file is " + std::to_string(length) + " bytes long: not the " + std::to_string(kHeaderSize) +
                        "-byte header plus whole pages of " + std::to_string(kPageSize) + " bytes");
}

std::vector<std::string> Checker::run() {
  if (!file_.isOpen()) return {"The database file is closed"};
  checkLength();
  TreeState master{"The master catalog", kCatalogLeaf, {}, {}, {}, {}, {}};
  master.onLiveEntry = [this](std::string_view entry) {
    CatalogEntry named = catalogEntryOf(entry);
    for (const CatalogEntry& other : catalog_)
      if (namesEqualIgnoringCase(other.name, named.name)) problems_.push_back("The master catalog names " + named.name + " twice");
    catalog_.push_back(std::move(named));
  };
  master.onDeletedEntry = [this](std::string_view entry) { deletedCatalog_.push_back(catalogEntryOf(entry)); };
  checkTree(master, file_.masterRoot());

  // sys$fields first: it tells the key columns of the user tables.
  auto order = [](const CatalogEntry& e) { return e.name == kFieldsTree ? 0 : 1; };
  std::stable_sort(catalog_.begin(), catalog_.end(), [&](auto& a, auto& b) { return order(a) < order(b); });
  for (const CatalogEntry& entry : catalog_) {
    TreeState tree{"Tree " + entry.name, kTableLeaf, {}, {}, {}, {}, {}};
    if (entry.name == kTablesTree) {
      tree.keys = {tablesColumn::kTableId};
      tree.onLiveEntry = [this, &tree](std::string_view row) {
        ColumnView table = columnOf(row, tablesColumn::kTableId);
        if (table.type != type::kInteger || table.bytes.size() != 4) return;
        const uint32_t id = bytes::get32(reinterpret_cast<const uint8_t*>(table.bytes.data()));
        largestRowId_ = std::max(largestRowId_, id);
        checkRowId(tree.name, row, id, "table identifier");
      };
    } else if (entry.name == kFieldsTree) {
      tree.keys = {fieldsColumn::kTableId, fieldsColumn::kName};
      tree.onLiveEntry = [this](std::string_view row) { collectKeyColumns(row); };
    } else if (entry.name == kBlobTree) {
      tree.onLiveEntry = [this](std::string_view row) { collectBlobRow(row); };
    } else if (auto found = keyColumns_.find(entry.name); found != keyColumns_.end()) {
      for (auto& [position, column] : found->second) tree.keys.push_back(column);
    }
    checkTree(tree, entry.root);
  }
  checkLongValues();
  for (const CatalogEntry& entry : deletedCatalog_) walkDeletedTree(entry, entry.root, 0);
  checkUnreached();
  return problems_;
}

void Checker::checkRowId(const std::string& where, std::string_view entry, uint32_t id, const char* what) {
  // The counter is the next ID to be given, so an ID equal to it is already a problem: with a
  // counter of 100, 99 passes and 100 does not.
  if (id < file_.nextRowId()) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
  const uint32_t transaction = page::entryTransaction(bytes);
  // Excuses entries of the interrupted transaction, and deleted ones whose transaction is 0.
  // Callers add the ID to largestRowId_ before this test, so the reported maximum includes excused
  // IDs.
  if (rowIds_ == RowIds::KeepInterruptedChange &&
      (transaction == interruptedTransaction_ || (transaction == 0 && page::status(bytes) == kDeleted)))
    return;  // written by the change the repair keeps; it raises the counter past them
  problems_.push_back(where + ": the " + what + " " + std::to_string(id) + " is not below the next row ID " +
                      std::to_string(file_.nextRowId()) + " (it would be given out again)");
}

void Checker::checkItems(const TreeState& tree, uint32_t number, uint32_t offset, std::string_view entry) {
  std::bitset<256> columns;
  auto row = [&] {
    return "the row at offset " + std::to_string(offset) + " (row ID " +
           std::to_string(page::rowId(reinterpret_cast<const uint8_t*>(entry.data()))) + ")";
  };
  ItemReader items(entry);
  for (ItemView item; items.next(item);) {
    if (!columns.test(item.column)) {
      columns.set(item.column);
      continue;
    }
    return problem(tree, number, row() + " holds two items of column " + std::to_string(item.column));
  }
  if (items.damaged())
    problem(tree, number, row() + " cannot be read: an item has a type that cannot be stored or runs past the row");
}

// The tree of a master catalog entry a rollback deleted: its pages are free when every leaf
// entry in them is deleted too.
void Checker::walkDeletedTree(const CatalogEntry& entry, uint32_t number, size_t depth) {
  // Made anew for each page because it supplies just the name for messages and the leaf kind for
  // enterPage(). Key order, bounds and lineage are not checked in a deleted tree.
  TreeState tree{"Tree " + entry.name + " (deleted)", kTableLeaf, {}, {}, {}, {}, {}};
  pagestore::PageRef ref;
  if (!enterPage(tree, number, depth, ref)) return;
  const uint8_t* area = page::data(ref.image());
  const uint32_t kind = page::kind(ref.image()), end = page::used(ref.image());
  for (uint32_t offset = 0; offset < end; offset += page::entryLength(area + offset)) {
    if (kind == kInterior) {
      walkDeletedTree(entry, page::child(area + offset), depth + 1);
      continue;
    }
    std::string_view row(reinterpret_cast<const char*>(area + offset), page::entryLength(area + offset));
    // Deleted rows count as well, because their IDs have been given out.
    largestRowId_ = std::max(largestRowId_, page::rowId(area + offset));
    checkRowId(at(tree, number), row, page::rowId(area + offset), "row ID");
    // The first live row ends the walk of this page, but the caller still goes on to the sibling
    // pages.
    if (page::status(area + offset) == kLive)
      return problem(tree, number, "the row at offset " + std::to_string(offset) +
                                       " is live, but no live catalog entry names its tree");
  }
}

// Pages no tree reached: free only when all zero.
void Checker::checkUnreached() {
  uint8_t image[kPageSize];
  uint32_t withData = 0;  // pages before it lie in a hole of the file: zeros, never read
  for (uint32_t number = 0; number < file_.pageCount(); ++number) {
    if (seen_[number]) continue;
    if (number >= withData && !file_.nextPageWithData(number, &withData)) withData = number;
    if (number < withData) continue;
    Status read = file_.readPageImage(number, image);
    if (!read) {
      problems_.push_back("Page " + std::to_string(number) + ", which no tree reaches, cannot be read: " + read.message());
      continue;
    }
    if (std::any_of(image, image + kPageSize, [](uint8_t byte) { return byte != 0; }))
      problems_.push_back("Page " + std::to_string(number) + " belongs to no tree and is not free");
  }
}

void Checker::checkTree(TreeState& tree, uint32_t root) {
  // Tested here so that the message speaks of the root; enterPage() tests the range again for
  // every page.
  if (root >= file_.pageCount()) {
    problems_.push_back(tree.name + ": its root page " + std::to_string(root) + " lies beyond the end of the file");
    return;
  }
  checkPage(tree, root, 0, Bound{});
}

// Holds page `number` of `tree` at `depth` when it can be walked; otherwise reports why not.
bool Checker::enterPage(const TreeState& tree, uint32_t number, size_t depth, pagestore::PageRef& ref) {
  if (number >= file_.pageCount()) return problem(tree, number, "it lies beyond the end of the file"), false;
  // Also ends the recursion when child pointers form a loop or two parents share a child.
  if (seen_[number]) return problem(tree, number, "it is reached a second time"), false;
  // Marked before the remaining tests, so a page that fails one of them still counts as reached.
  seen_[number] = true;
  // Limits the recursion: depths 0 to kMaxDepth - 1 are accepted.
  if (depth >= kMaxDepth) return problem(tree, number, "the tree is deeper than a sound tree can be"), false;
  Status status = file_.usePage(number, ref);
  if (!status) return problem(tree, number, status.message()), false;
  uint32_t kind = page::kind(ref.image());
  // An interior page may stand at any depth, but a leaf must be of the tree's own kind: a catalog
  // leaf in a table's tree is refused.
  if (kind != kInterior && kind != tree.leafKind) return problem(tree, number, "its kind does not belong in this tree"), false;
  return true;
}

void Checker::checkPage(TreeState& tree, uint32_t number, size_t depth, const Bound& bound) {
  // Held until the method returns, because the separators below are views into its image and are
  // still used while the children are walked.
  pagestore::PageRef ref;
  if (!enterPage(tree, number, depth, ref)) return;
  const uint8_t* image = ref.image();
  uint32_t kind = page::kind(image);

  if (tree.levelStart.size() <= depth) tree.levelStart.resize(depth + 1);
  // Children are visited from left to right, depth first, so the first page to arrive at a depth
  // is the one its level begins with.
  bool leftmost = !tree.levelStart[depth];
  if (leftmost) tree.levelStart[depth] = number;
  // For the leftmost page this compares the lineage with its own number, stored just above. If a
  // level begins with page 5, its later pages 9 and 12 must carry 5 too.
  if (page::lineage(image) != *tree.levelStart[depth])
    problem(tree, number, "its lineage " + std::to_string(page::lineage(image)) + " should be " +
                              std::to_string(*tree.levelStart[depth]));
  if (kind != kInterior) return checkLeafEntries(tree, number, image, bound);

  const uint8_t* area = page::data(image);
  uint32_t end = page::used(image);
  // The tests below read the first separator, so there must be one.
  if (end == 0) return problem(tree, number, "it is an interior page without entries");
  std::vector<std::pair<std::string_view, uint32_t>> separators;  // key, child
  for (uint32_t offset = 0; offset < end; offset += page::entryLength(area + offset)) {
    std::string_view entry(reinterpret_cast<const char*>(area + offset), page::entryLength(area + offset));
    separators.emplace_back(interiorKey(entry), page::child(area + offset));
  }
  // Catches both faults at once: a leftmost page with a real first key, and another page with an
  // empty one.
  if (leftmost != separators.front().first.empty())
    problem(tree, number, leftmost ? "the leftmost page of its level does not begin with the empty key"
                                   : "it begins with an empty key but is not the leftmost page of its level");
  for (size_t i = 0; i < separators.size(); ++i) {
    std::string_view key = separators[i].first;
    // Equal neighbours pass, since rows with the same key may fill more than one child.
    if (i > 0 && compareKeys(key, separators[i - 1].first) < 0)
      problem(tree, number, "its separators are out of order");
    // The leftmost page's first separator is skipped: its empty key means no lower limit and would
    // fall below a real bound.
    if ((i > 0 || !leftmost) && ((bound.low && compareKeys(key, *bound.low) < 0) || (bound.high && compareKeys(key, *bound.high) > 0)))
      problem(tree, number, "a separator lies outside the keys its parent leads here");
    // A child's range runs from its own separator to the next one, and the last child inherits the
    // page's upper bound. On a leftmost root with separators empty, g and p, the children get up
    // to g, g to p, and from p on.
    Bound below{i == 0 && leftmost ? bound.low : std::optional<std::string>(std::string(key)),
                i + 1 < separators.size() ? std::optional<std::string>(std::string(separators[i + 1].first)) : bound.high};
    checkPage(tree, separators[i].second, depth + 1, below);
  }
}

void Checker::checkLeafEntries(TreeState& tree, uint32_t number, const uint8_t* image, const Bound& bound) {
  const uint8_t* area = page::data(image);
  uint32_t end = page::used(image);
  std::string key;
  for (uint32_t offset = 0; offset < end; offset += page::entryLength(area + offset)) {
    std::string_view entry(reinterpret_cast<const char*>(area + offset), page::entryLength(area + offset));
    // Comes before the status test, so the IDs of deleted rows are counted and checked too.
    largestRowId_ = std::max(largestRowId_, page::rowId(area + offset));
    checkRowId(at(tree, number), entry, page::rowId(area + offset), "row ID");
    // Catalog leaf entries are left out because they are read at fixed offsets, not as items.
    if (tree.leafKind == kTableLeaf) checkItems(tree, number, offset, entry);
    // Deleted entries take no part in key order or bounds; run() collects those of the master
    // catalog through the callback.
    if (page::status(area + offset) != kLive) {
      if (tree.onDeletedEntry) tree.onDeletedEntry(entry);
      continue;
    }
    leafKey(tree.leafKind, tree.keys, entry, key);
    // Equal keys are accepted, as duplicates may follow each other.
    if (tree.lastKey && compareKeys(key, *tree.lastKey) < 0)
      problem(tree, number, "the row at offset " + std::to_string(offset) + " is out of key order");
    if ((bound.low && compareKeys(key, *bound.low) < 0) || (bound.high && compareKeys(key, *bound.high) > 0))
      problem(tree, number, "the row at offset " + std::to_string(offset) + " lies outside the keys its separators lead here");
    // Moves on even after a report, so one misplaced row does not condemn all that follow: keys 1,
    // 9, 3, 4 give a single report, at 3.
    tree.lastKey = key;
    // Called for misplaced rows too, so what they say about other trees is still used.
    if (tree.onLiveEntry) tree.onLiveEntry(entry);
  }
}

}  // namespace

std::vector<std::string> checkStructure(pagestore::DatabaseFile& file, uint32_t* largestRowId, RowIds rowIds) {
  Checker checker(file, rowIds);
  std::vector<std::string> problems = checker.run();
  // Read after run(), which works it out. The caller may pass null; otherwise the value is set
  // even when problems were found, and is 0 for a closed file.
  if (largestRowId) *largestRowId = checker.largestRowId();
  return problems;
}

}  // namespace db::tree
