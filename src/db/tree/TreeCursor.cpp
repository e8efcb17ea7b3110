// Tree cursors: seek, next (with key prefixes), reading the current row, deleting and
// replacing it, deferred rows, and staying sound while other cursors change the tree.
//
// A cursor observes its file. Before the entries of a page it stands in move, it copies
// its current row (which stays readable), notes the row's key and row ID, and lets go of
// its position; its next move goes down from the root again to that key and finds the
// row by its ID among the entries there — entries move between pages but never leave the
// tree while the file is open, so the row is still there.
//
// A cursor scans with page summaries (see Walker.h): a leaf it stands in through a summary
// is read only when the row's image, a column left out of the summary, or a change needs
// it. A page that cannot be read then is reported by the cursor's next move.
//
// When a statement fails, the cursor takes note of its row the same way (the pages are put
// back under it) and drops the rows it held back since the statement began. Rows held back
// by earlier changes that can no longer be written leave their replaced rows deleted: the
// cursor then tells the file to refuse the commit until the transaction is rolled back.
#include <algorithm>
#include <utility>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/PageLayout.h"
#include "db/tree/DeferredRows.h"
#include "db/tree/Keys.h"
#include "db/tree/RowItems.h"
#include "db/tree/Rows.h"
#include "db/tree/Tree.h"
#include "db/tree/Walker.h"

namespace db::tree {

using namespace db::format;
namespace page = pagestore::page;

struct TreeCursor::State final : pagestore::PageObserver {
  State(pagestore::DatabaseFile& f, TreeRef tree, KeyColumns keyColumns, std::optional<std::string> keyPrefix)
      : file(&f), keys(std::move(keyColumns)), prefix(std::move(keyPrefix)), walker(f, std::move(tree), keys) {
    file->addObserver(this);
    walker.useSummaries();
  }
  ~State() { detachFromFile(); }

  enum class Where { Start, Positioned, Ended };

  pagestore::DatabaseFile* file;
  KeyColumns keys;
  std::optional<std::string> prefix;
  Walker walker;  // positioned on the current entry, or not at all once past the last one
  Where where = Where::Start;
  bool justPositioned = true;  // the entry at the position has not been returned by next yet
  bool detached = false;       // the position went stale; savedKey and savedRowId tell the row
  std::string detachedImage;
  std::string savedKey;
  uint32_t savedRowId = 0;
  std::string scratch;
  std::string deferredImage;  // the deferred row being written
  DeferredRows deferred;
  size_t deferredMark = 0;  // bytes of deferred rows held back before the current statement
  std::vector<uint32_t> rolledBack;  // transactions whose deferred rows are dropped
  Status failure;  // a page that could not be read while the row was read; told by next()
  bool uniqueKeys = false;  // deferred rows are refused when a live row has their key

  bool onEntry() const { return where == Where::Positioned && walker.positioned(); }
  Status usable() const {
    return file ? Status::ok() : Status::error(code::kRead, "The cursor's database file is closed");
  }
  void detachFromFile() {
    if (file) file->removeObserver(this);
    file = nullptr;
    walker.release();
    where = Where::Ended;
  }

  void pageRearranging(uint32_t number) override {
    if (!detached && onEntry() && walker.holdsPage(number)) detach();
  }
  // Copies the current row (which stays readable) and notes its key and row ID, so that the
  // next move finds it again: its position is about to go stale.
  void detach() {
    if (readLeaf()) {
      detachedImage.assign(walker.entry());
    } else {
      detachedImage.assign(walker.currentSummaryEntry()->image());  // the short columns at least
    }
    walker.currentKey(savedKey);
    savedRowId = walker.currentRowId();
    detached = true;
  }
  void rootMoved(uint32_t oldRoot, uint32_t newRoot) override {
    if (walker.tree().root == oldRoot) walker.setRoot(newRoot);
  }
  void transactionRolledBack(uint32_t transaction) override { rolledBack.push_back(transaction & format::kEntryTransactionMask); }
  void fileClosing() override {
    // The statement layer ends its cursors before it closes the file, and hears the outcome
    // there; only rows of a cursor nobody closed are written here.
    ignoreStatus(writeDeferred(), "rows that cannot be written refuse the commit that closing makes");
    detachFromFile();
  }
  void statementBegins() override { deferredMark = deferred.size(); }
  void statementRollingBack() override {
    // Rows held back before the statement that were written during it go with its changes.
    if (deferred.size() < deferredMark) refuseCommit("the statement that wrote them failed");
    deferred.truncate(deferredMark);
    if (!detached && onEntry()) detach();
    walker.release();
  }

  // Reads the current leaf's page when the cursor stands in its summary; false (with the
  // failure kept for next()) when it cannot be read.
  bool readLeaf() {
    if (walker.leafImageHeld()) return true;
    Status read = walker.materializeLeaf();
    if (!read && failure.isOk()) failure = read;
    return read.isOk();
  }
  Status relocate(bool* exact);
  Status requireEntry();
  Status seekLive(std::string_view key, bool* equal);
  Status finishScan();
  Status writeDeferred();
  void refuseCommit(const std::string& cause);
  void markCurrentDeleted();
};

// Goes back to the row noted when the position went stale: *exact when it was found, or
// else to the first live entry after its key (which next then returns).
Status TreeCursor::State::relocate(bool* exact) {
  *exact = false;
  detached = false;
  DB_RETURN_IF_ERROR(walker.descendToKey(savedKey));
  bool found = false;
  for (bool step = false;; step = true) {
    DB_RETURN_IF_ERROR(walker.advance(step, &found));
    if (!found) break;
    const uint32_t rowId = walker.currentRowId();
    const bool live = walker.currentStatus() == kLive;
    if (rowId != savedRowId && !live) continue;
    DB_RETURN_IF_ERROR(walker.readCurrentKey(scratch));
    int order = compareKeys(scratch, savedKey);
    if (order == 0 && rowId == savedRowId) {
      *exact = true;
      return Status::ok();
    }
    if (order > 0 && live) break;
  }
  justPositioned = true;
  return Status::ok();
}

Status TreeCursor::State::requireEntry() {
  DB_RETURN_IF_ERROR(usable());
  if (detached) {
    bool exact = false;
    DB_RETURN_IF_ERROR(relocate(&exact));
    if (!exact) return Status::error(code::kDamaged, "The cursor's current row could not be found again");
  }
  if (!onEntry()) return Status::error(code::kRead, "The cursor has no current row");
  return walker.materializeLeaf();
}

Status TreeCursor::State::seekLive(std::string_view key, bool* equal) {
  detached = false;
  where = Where::Positioned;
  justPositioned = true;
  bool found = false;
  return walker.seekLive(key, &found, equal);
}

Status TreeCursor::State::finishScan() {
  Status status = writeDeferred();
  walker.release();
  where = Where::Ended;
  return status;
}

// The rows replaced by the deferred ones are deleted already: when the deferred rows are lost
// the transaction cannot be saved (unless they all belong to the statement under way, whose
// failure puts everything back).
void TreeCursor::State::refuseCommit(const std::string& cause) {
  file->refuseCommit(Status::error(code::kMustRollBack, "Rows changed through a cursor could not be written (" + cause +
                                                          "); the changes cannot be saved and must be rolled back"));
}

Status TreeCursor::State::writeDeferred() {
  if (deferred.empty() || !file) return Status::ok();
  DB_RETURN_IF_ERROR(file->checkWritable());
  const bool heldBeforeStatement = !file->inStatement() || deferredMark > 0;
  Status status = deferred.drain([this](std::string_view stored) -> Status {
    std::string& image = deferredImage;
    image.assign(stored);
    auto* bytes = reinterpret_cast<uint8_t*>(image.data());
    if (std::find(rolledBack.begin(), rolledBack.end(), page::entryTransaction(bytes)) != rolledBack.end())
      return Status::ok();  // its old row came back with the rollback
    page::setStatus(bytes, kLive, file->transactionNumber());
    std::string& key = scratch;
    tree::leafKey(walker.leafKind(), keys, image, key);
    bool equal = false;
    DB_RETURN_IF_ERROR(walker.findInsertionPoint(key, &equal));
    if (uniqueKeys && equal) return primaryKeyViolation();
    DB_RETURN_IF_ERROR(walker.prepareInsert(image));
    bool split = false;
    walker.insertPrepared(image, this, &split);
    return Status::ok();
  });
  walker.release();
  if (!status && heldBeforeStatement) refuseCommit(status.message());
  return status;
}

void TreeCursor::State::markCurrentDeleted() {
  if (page::status(walker.entryBytes()) == kDeleted) return;  // already gone; its transaction stays
  page::setStatus(walker.changeEntry(), kDeleted, file->transactionNumber());
}

// --- The cursor ---

TreeCursor::TreeCursor(std::unique_ptr<State> state) : state_(std::move(state)) {}

TreeCursor::~TreeCursor() {
  ignoreStatus(close(), "owners close the cursor to hear the outcome; only a cursor an error already ended is left");
}

Status TreeCursor::open(pagestore::DatabaseFile& file, const std::string& name, KeyColumns keyColumns,
                        std::optional<std::string> keyPrefix, std::unique_ptr<TreeCursor>& out) {
  out.reset();
  bool found = false;
  TreeRef tree;
  DB_RETURN_IF_ERROR(findCatalogEntry(file, name, &found, &tree));
  if (!found) return Status::ok();
  out.reset(new TreeCursor(std::make_unique<State>(file, std::move(tree), std::move(keyColumns), std::move(keyPrefix))));
  return Status::ok();
}

Status TreeCursor::seek(const std::string& key, bool* equalKeyFound) {
  bool equal = false;
  DB_RETURN_IF_ERROR(state_->usable());
  Status status = state_->seekLive(key, &equal);
  if (equalKeyFound) *equalKeyFound = equal;
  return status;
}

void TreeCursor::resumeAfter(std::string key, uint32_t rowId) {
  State& s = *state_;
  if (!s.file) return;
  s.walker.release();
  s.savedKey = std::move(key);
  s.savedRowId = rowId;
  s.detachedImage.clear();
  s.detached = true;
  s.where = State::Where::Positioned;
  s.justPositioned = false;
}

Status TreeCursor::next(bool* found) {
  State& s = *state_;
  *found = false;
  if (!s.failure.isOk()) return std::exchange(s.failure, Status::ok());
  if (!s.file || s.where == State::Where::Ended) return Status::ok();
  if (s.detached) {
    bool exact = false;
    DB_RETURN_IF_ERROR(s.relocate(&exact));
  }
  if (s.where == State::Where::Start) {
    if (s.prefix) {
      bool equal = false;
      DB_RETURN_IF_ERROR(s.seekLive(*s.prefix, &equal));
    } else {
      DB_RETURN_IF_ERROR(s.walker.descendLeftmost());
      s.where = State::Where::Positioned;
      s.justPositioned = true;
    }
  }
  bool step = !s.justPositioned;
  s.justPositioned = false;
  for (;;) {
    bool more = false;
    DB_RETURN_IF_ERROR(s.walker.advance(step, &more));
    step = true;
    if (!more) return s.finishScan();
    if (s.walker.currentStatus() != kLive) continue;
    if (s.prefix) {
      DB_RETURN_IF_ERROR(s.walker.readCurrentKey(s.scratch));
      std::string_view head = std::string_view(s.scratch).substr(0, s.prefix->size());
      int order = compareKeys(head, *s.prefix);
      if (order > 0) return s.finishScan();  // keys are in order: no later entry has the prefix
      if (order < 0 || head.size() < s.prefix->size()) continue;
    }
    // A row is read whole or reported: its items read to its end (a summary is made only of
    // pages whose rows do).
    if (!s.walker.inSummary() && s.walker.leafKind() == kTableLeaf && !itemsSound(s.walker.entry()))
      return damagedRow(s.walker.entry());
    *found = true;
    return Status::ok();
  }
}

std::string_view TreeCursor::rowImage() const {
  State& s = *state_;
  if (s.detached) return s.detachedImage;
  if (!s.onEntry() || !s.readLeaf()) return std::string_view();
  return s.walker.entry();
}

Status TreeCursor::readRowImage(std::string& image) {
  std::string_view entry;
  DB_RETURN_IF_ERROR(readRowImage(&entry));
  image.assign(entry);
  return Status::ok();
}

Status TreeCursor::readRowImage(std::string_view* image) {
  DB_RETURN_IF_ERROR(state_->requireEntry());
  *image = state_->walker.entry();
  return Status::ok();
}

uint32_t TreeCursor::rowId() const {
  const State& s = *state_;
  if (!s.detached) return s.onEntry() ? s.walker.currentRowId() : 0;
  return s.detachedImage.size() >= kLeafContent ? page::rowId(reinterpret_cast<const uint8_t*>(s.detachedImage.data())) : 0;
}

ColumnView TreeCursor::column(uint8_t id) const {
  const State& s = *state_;
  if (!s.detached && s.onEntry()) {
    if (s.walker.leafImageHeld()) return columnOf(s.walker.entry(), id);
    if (auto summarized = s.walker.currentSummaryEntry()) {
      ColumnView value = columnOf(summarized->image(), id);
      if (value.type != format::type::kNone || !summarized->leftOut(id)) return value;
    }
  }
  return columnOf(rowImage(), id);
}

Status TreeCursor::deleteCurrent() {
  State& s = *state_;
  DB_RETURN_IF_ERROR(s.requireEntry());
  DB_RETURN_IF_ERROR(s.file->checkWritable());
  s.markCurrentDeleted();
  return Status::ok();
}

Status TreeCursor::replaceCurrent(std::string newImage, bool* replaced) {
  State& s = *state_;
  if (replaced) *replaced = false;
  DB_RETURN_IF_ERROR(s.requireEntry());
  DB_RETURN_IF_ERROR(s.file->checkWritable());
  if (s.walker.currentStatus() != kLive) return Status::ok();  // writing it would bring it back
  if (newImage.size() < kLeafContent || newImage.size() > kPageCapacity)
    return Status::error(code::kRowTooLarge, "The row is " + std::to_string(newImage.size()) +
                                                 " bytes long; a row can be at most " +
                                                 std::to_string(kPageCapacity) + " bytes");
  auto* bytes = reinterpret_cast<uint8_t*>(newImage.data());
  bytes::put16(bytes + kEntryLength, uint16_t(newImage.size()));
  // A row without key columns always changes its key (the row ID): its old key is not needed.
  std::string oldKey, newKey;
  bool sameKey = false;
  if (!s.keys.empty()) {
    s.walker.currentKey(oldKey);
    tree::leafKey(s.walker.leafKind(), s.keys, newImage, newKey);
    if (newKey.size() > kMaxKeyLength)
      return Status::error(code::kRowTooLarge, "The row's key is too large to become a separator");
    sameKey = newKey == oldKey;
  }
  page::setStatus(bytes, kLive, s.file->transactionNumber());
  uint32_t oldRowId = page::rowId(s.walker.entryBytes());
  if (!sameKey) {
    bytes::put32(bytes + kEntryRowId, s.file->takeRowId());
    DB_RETURN_IF_ERROR(s.deferred.append(newImage));
    s.markCurrentDeleted();
    if (replaced) *replaced = true;
    return Status::ok();
  }
  // The new image goes just before the old entry, and the cursor stays on the old one.
  DB_RETURN_IF_ERROR(s.walker.prepareInsert(newImage));
  bytes::put32(bytes + kEntryRowId, s.file->takeRowId());
  s.markCurrentDeleted();
  bool split = false;
  s.walker.insertPrepared(newImage, state_.get(), &split);
  if (replaced) *replaced = true;
  if (!split) {
    s.walker.setLeafOffset(s.walker.leafOffset() + uint32_t(newImage.size()));
    return Status::ok();
  }
  s.savedKey = oldKey;
  s.savedRowId = oldRowId;
  bool exact = false;
  DB_RETURN_IF_ERROR(s.relocate(&exact));
  // In a sound tree the old entry is where its key leads. When it is not, the scan would go
  // on from some other row — perhaps one it met before, again and again.
  if (!exact) return Status::error(code::kDamaged, "The cursor's current row could not be found again");
  return Status::ok();
}

bool TreeCursor::rewind(Status* written) {
  State& s = *state_;
  *written = Status::ok();
  if (!s.file) return false;
  *written = s.finishScan();
  s.where = State::Where::Start;
  s.justPositioned = true;
  s.detached = false;
  return true;
}

void TreeCursor::refuseEqualKeys() { state_->uniqueKeys = true; }

Status TreeCursor::close() {
  State& s = *state_;
  if (!s.file) return Status::ok();
  Status status = s.finishScan();
  s.detachFromFile();
  return status;
}

}  // namespace db::tree
