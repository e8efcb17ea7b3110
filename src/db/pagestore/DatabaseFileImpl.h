// The state of an open DatabaseFile, shared by the files that open it (OpenFile.cpp) and
// that run its pages and transactions (DatabaseFile.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/pagestore/FileLayer.h"
#include "db/pagestore/Format.h"
#include "db/pagestore/InPlaceReads.h"
#include "db/pagestore/Journal.h"
#include "db/pagestore/PageCache.h"
#include "db/pagestore/PageSummary.h"

namespace db::pagestore {

constexpr size_t kDefaultCacheLimit = kPageCacheBytes / format::kPageSize;  // pages
constexpr size_t kSummaryBudget = 8 << 20;  // bytes of page summaries

enum class Access {
  Normal,      // read and write
  ReadOnly,    // the file system refused writing
  Inspection,  // opened to be checked; only the open-transaction flag may be cleared
};

struct DatabaseFile::Impl {
  FileSystem* fs = nullptr;
  std::unique_ptr<File> file;
  std::string path;
  Access access = Access::Normal;
  bool open = false;

  // What the file holds now (the state of the last commit).
  uint8_t diskHeader[format::kHeaderSize] = {};
  uint64_t diskLength = 0;
  uint32_t diskPageCount = 0;

  // The state in memory.
  uint32_t pageCount = 0;
  uint32_t nextRowId = 1;
  uint32_t transaction = 1;
  uint32_t masterRoot = 0;
  bool inTransaction = false;
  uint64_t changes = 0;  // pages marked changed since opening
  uint32_t firstRowIdOfTransaction = 1;

  std::unique_ptr<PageCache> cache = std::make_unique<PageCache>(kDefaultCacheLimit);
  SummaryStore summaries{kSummaryBudget};
  std::unique_ptr<PageWindow> window;  // for pages looked at in place
  std::unique_ptr<JournalWriter> journal;  // made at the first commit, kept until closing
  std::vector<PageObserver*> observers;

  // Takes the header values of diskHeader and the length into the in-memory state.
  void loadHeader();
  void markChanged(CachedPage* page, bool purgeOnly);
  Status writeHeaderWords(uint32_t openFlag);
  Status commitChanges();
  void recordCommit();
  Status writeTransaction(const std::vector<CachedPage*>& pages, bool* flagCleared);
  Status recoverAfterFailedCommit(const Status& cause, bool flagCleared);
  void flipEntriesOfTransaction();
  void endTransaction();
  void announceClosing();
  void closeFile();
};

}  // namespace db::pagestore
