// Tree cursors keep positions inside cached pages. A PageObserver registered with a
// DatabaseFile hears of every event that can make such a position stale, so it can take
// note of where it was before the bytes move.
#pragma once

#include <cstdint>

namespace db::pagestore {

class PageObserver {
 public:
  // The entries of `page` are about to move (an insertion or a split).
  virtual void pageRearranging(uint32_t page) = 0;
  // The tree whose root was `oldRoot` has grown a level; its root is now `newRoot`.
  virtual void rootMoved(uint32_t oldRoot, uint32_t newRoot) = 0;
  // Write transaction `transaction` has just been rolled back.
  virtual void transactionRolledBack(uint32_t transaction) = 0;
  // The file is about to close: finish pending writes and let go of every page.
  virtual void fileClosing() = 0;
  // A statement begins (DatabaseFile::beginStatement): what the observer adds from now on
  // belongs to it.
  virtual void statementBegins() {}
  // The statement failed and its changes are about to be put back: pages may change or go
  // under the observer, so it takes note of where it is and lets go of every page, and drops
  // what it added since the statement began.
  virtual void statementRollingBack() {}

 protected:
  ~PageObserver() = default;
};

}  // namespace db::pagestore
