// Walker: a path from a tree's root down to one leaf entry — the stack of held pages and
// offsets every tree operation works on — with the moves through a tree (descending by
// key, stepping in key order) and insertion with page splits and root growth.
//
// Invariants kept by insertion: leaf entries, live and deleted, are in key order within
// and across leaves (a table leaf read from the file has lost its old deleted entries to
// the purge, so only rows deleted since the file was opened remain, in their places);
// every separator is >= each key in the children before it and <= each key in the
// children from its own on. The first entry of the leftmost interior page of each level
// has the empty key; an interior page made by a split begins with a real separator. Every
// move bounds its depth, refuses a page it has already passed on the way down, and checks the
// kind of each page it enters.
//
// A walker that scans with summaries (useSummaries) enters a table leaf that has a valid
// summary without reading the page: it steps through the summary's entries (at the same
// offsets the page has) and reads their status, row ID, key and short columns from it; the
// page itself is read only when something needs it (materializeLeaf). A leaf that is not
// cached is summarised from its image looked at in place, and walked through that summary
// even when the file cannot keep it; a leaf whose summary would not pay (short rows) is
// walked through a copy of the image looked at, made for the walk alone. So a scan does not
// read its leaves into the cache, and what it holds stays bounded whatever the table's size;
// only a change (the file's change count moving) or a write through the walker holds the
// page. Descents towards an insertion point always hold the pages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Keys.h"
#include "db/tree/Summaries.h"
#include "db/tree/Tree.h"

namespace db::tree {

// Which tree a walker is in: its root, and how that root is recorded (the header for the
// master catalog, the tree's catalog entry otherwise).
struct TreeRef {
  uint32_t root = 0;
  bool master = false;
  std::string name;  // the tree's name in the master catalog (empty for the master catalog)
};

constexpr size_t kMaxDepth = 64;

class Walker {
 public:
  struct Level {
    Level(pagestore::PageRef held, uint32_t at) : page(std::move(held)), offset(at) {}
    // A leaf entered through its summary, on its first entry, while the file's change count
    // is `at`.
    Level(std::string_view of, uint64_t at, uint32_t number) : summary(of), changes(at), summaryPage(number) {}
    // A leaf entered through this walk's own copy of its page, as the file holds it.
    struct OwnCopy {};
    Level(OwnCopy, std::shared_ptr<const uint8_t[]> copy, uint64_t at, uint32_t number)
        : changes(at), summaryPage(number), ownImage(std::move(copy)) {}

    pagestore::PageRef page;  // empty while the level stands in a summary or its own copy
    uint32_t offset = 0;
    // A copy of the summary of a leaf entered through it (kept by the file or, when its budget
    // is spent, by this walk alone), true while the file's change count stays at `changes`
    // or, for a kept one, while the file keeps the same summary for the page.
    std::string summary;
    uint64_t changes = 0;
    bool kept = false;
    uint32_t summaryPage = 0;
    uint32_t index = 0;  // of the entry at `offset` in the summary
    // The page's image copied for this walk alone (never changed: copies of the walker
    // share it), true while the file's change count stays at `changes`, like an own summary.
    std::shared_ptr<const uint8_t[]> ownImage;

    // The page's image, from the cache or the own copy; nullptr while in a summary.
    const uint8_t* image() const {
      return page ? page.image() : ownImage.get();
    }
  };

  Walker(pagestore::DatabaseFile& file, TreeRef tree, const KeyColumns& keyColumns)
      : file_(&file), tree_(std::move(tree)), keys_(&keyColumns) {}

  const TreeRef& tree() const { return tree_; }
  void setRoot(uint32_t root) { tree_.root = root; }
  uint32_t leafKind() const { return tree_.master ? format::kCatalogLeaf : format::kTableLeaf; }
  const KeyColumns& keyColumns() const { return *keys_; }

  // Leaves met by scans from now on are read through their summaries where they have one,
  // and given one when they are read.
  void useSummaries() { summaries_ = true; }

  // Drops the path (and every page the walker holds).
  void release() {
    stack_.clear();
    catalogPage_.reset();
  }
  bool positioned() const { return !stack_.empty(); }
  bool holdsPage(uint32_t page) const;  // also a leaf it stands in through its summary

  // Down the leftmost path; the leaf offset is 0.
  Status descendLeftmost();
  // Down to the leaf where entries with `key` belong, to its first entry (of any status) whose
  // key is not less than `key`, or its end when there is none.
  Status descendToKey(std::string_view key);
  // Moves to the next leaf entry of any status: past the current one when `stepPast`, or to
  // the one at the current offset. *found is false (and the path dropped) at the tree's end.
  Status advance(bool stepPast, bool* found);

  // The current leaf entry (only while positioned on one, with its page held: see
  // materializeLeaf).
  std::string_view entry() const;
  const uint8_t* entryBytes() const;
  // The current leaf entry's bytes, writable: its page is marked changed first.
  uint8_t* changeEntry();
  const pagestore::PageRef& leafPage() const { return stack_.back().page; }
  uint32_t leafOffset() const { return stack_.back().offset; }
  void setLeafOffset(uint32_t offset) { stack_.back().offset = offset; }

  // Whether the current leaf is read through its summary, and whether its image can be read
  // (from the cache or the walk's own copy); materializeLeaf holds the page from then on.
  bool inSummary() const { return !stack_.empty() && !stack_.back().image(); }
  bool leafImageHeld() const { return !stack_.empty() && stack_.back().image(); }
  Status materializeLeaf();
  // The current entry's status, row ID and key, from its page or its summary. The key of an
  // entry whose key columns were left out of its summary needs the page: *available is false.
  uint8_t currentStatus() const;
  uint32_t currentRowId() const;
  void currentKey(std::string& out, bool* available = nullptr) const;
  // The current entry's key, reading its page when its summary lacks a key column.
  Status readCurrentKey(std::string& out);
  // The current entry's short image when the leaf is read through its summary.
  std::optional<SummaryEntry> currentSummaryEntry() const;

  // Positions on the first live entry whose key is not less than `key`, in whatever leaf;
  // *found is false when there is none.
  Status seekLive(std::string_view key, bool* found, bool* equal);

  // Goes down to the insertion point of `key` (in its leaf, before the first entry whose
  // key is not less; at the leaf's end when there is none). *equalLive tells whether a live
  // entry with exactly `key` exists anywhere in the tree. A key past the tree's last, right
  // after this walker inserted that last entry (rows appended one after another), needs no
  // descent: the path of that insertion leads to the end already.
  Status findInsertionPoint(std::string_view key, bool* equalLive);

  // Checks everything the insertion of `entry` at the current position needs before any
  // byte changes (the sizes of new separators; where the root is recorded, should it move).
  Status prepareInsert(std::string_view entry);
  // Inserts `entry` at the current leaf offset, splitting pages up to the root as needed.
  // Requires a successful prepareInsert for the same entry. Afterwards the walker stands
  // on the new entry; *split tells whether any page was split.
  void insertPrepared(std::string_view entry, pagestore::PageObserver* inserter, bool* split);

 private:
  Status enter(uint32_t page, bool summaryAllowed);
  Status descendFromTop(const std::string_view* key, bool summaryAllowed);
  Status descendFirstChildren();
  void collectOffsets(const uint8_t* image);  // of the page's entries, into offsets_
  // In the leaf page just entered: to the first entry whose key is not less than `key` (the
  // end when there is none). Entries lie in key order whatever their status, so a halving
  // search over their offsets finds it; each entry it reads is checked first.
  Status skipEntriesBelow(std::string_view key);
  uint32_t levelUsed(const Level& level) const;
  bool standsAtTreeEnd() const;
  void stepPast(Level& level) const;  // to the next entry of the level's page
  // A page being split at offset `a` for `entry`: what every layout of the split needs.
  struct Split {
    pagestore::PageRef old;
    uint32_t kind, lineage, a, t;  // t: the bytes after the insertion point
    std::string_view entry;
    std::optional<pagestore::PageBytes> changed;  // the split page's bytes, when it changes (t > 0)
    std::string_view tail() const { return {reinterpret_cast<const char*>(old.data() + a), t}; }
  };
  // Insertion at level `fromBottom`: in place when the entry fits, otherwise a split in one
  // of three layouts (see Insertion.cpp), each with a function of its own.
  void insertAt(size_t fromBottom, uint32_t offset, std::string_view entry);
  void insertInPlace(Level& here, uint32_t a, std::string_view entry);
  Split beginSplit(size_t fromBottom, uint32_t a, std::string_view entry);
  void splitTailMoves(size_t fromBottom, const Split& split);
  void splitEntryAndTailMove(size_t fromBottom, const Split& split);
  void splitEachAlone(size_t fromBottom, const Split& split);
  pagestore::PageRef newPage(const Split& split, std::string_view first, std::string_view second = {});
  void keepFront(const Split& split);
  std::string separatorOf(const pagestore::PageRef& made) const;
  void insertSeparator(size_t fromBottom, std::string_view separator);
  void growRoot();
  std::string firstKeyIn(const uint8_t* area, uint32_t begin, uint32_t pageKind) const;
  std::vector<Level> pathAbove(size_t fromBottom) const;
  void restorePathAbove(size_t fromBottom, const std::vector<Level>& saved);
  // Levels counted from the leaf (0) up: stable while the root grows above them.
  Level& level(size_t fromBottom) { return stack_[stack_.size() - 1 - fromBottom]; }

  pagestore::DatabaseFile* file_;
  TreeRef tree_;
  const KeyColumns* keys_;
  std::vector<Level> stack_;
  uint64_t pagesEntered_ = 0;  // in this walk: more than the file has pages means a loop
  std::string scratch_;
  std::vector<uint32_t> offsets_;  // of the entries of a page being searched
  // Where the tree's root is recorded, found by prepareInsert when the root might move.
  pagestore::PageRef catalogPage_;
  uint32_t catalogOffset_ = 0;
  pagestore::PageObserver* inserter_ = nullptr;
  bool summaries_ = false;
  // The file's change count right after this walker's last insertion: while it stays there,
  // the pages are as that insertion left them.
  std::optional<uint64_t> insertedAt_;
};

// Finds the live master catalog entry named `name` (ignoring case); *found false when none.
// With `page` and `offset` given, they receive where the entry lies.
Status findCatalogEntry(pagestore::DatabaseFile& file, std::string_view name, bool* found, TreeRef* tree,
                        pagestore::PageRef* page = nullptr, uint32_t* offset = nullptr);

}  // namespace db::tree
