// The leaf pages of a table tree in key order, found from its interior pages alone, so that
// the leaves themselves can be read elsewhere (by the threads of a parallel scan).
//
// The leaves of a sound tree all lie at one depth: a tree only grows at its root. The depth is
// taken from the leftmost path, and every child of an interior page one level above it is
// given as a leaf without being read; whoever reads it checks that it is one. A page above
// that depth that turns out to be a leaf is given too. Interior pages are taken from the page
// cache when it holds them and read from the file otherwise, into this object's own buffers,
// so that a scan adds nothing to the cache; each is checked as a first read checks a page,
// and as the walker checks a path: the kind fits the tree, an interior page holds entries,
// the path neither revisits a page nor grows deeper than kMaxDepth, and no more pages are
// given or entered than the file has.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Walker.h"

namespace db::tree {

class LeafPages {
 public:
  LeafPages(pagestore::DatabaseFile& file, uint32_t root) : file_(file), root_(root) {}

  // The next leaf in key order; *found is false after the last one.
  Status next(uint32_t* page, bool* found);

 private:
  struct Level {
    uint32_t number = 0;
    pagestore::PageRef cached;         // the page in the cache, or
    std::unique_ptr<uint8_t[]> read;   // the page as read from the file
    uint32_t offset = 0;
    const uint8_t* image() const { return cached ? cached.image() : read.get(); }
  };
  // Reads page `number` for the path; *leaf tells that it is a table leaf (and was not kept).
  Status enter(uint32_t number, bool* leaf);
  bool onPath(uint32_t number) const;
  Status count(uint32_t number);

  pagestore::DatabaseFile& file_;
  uint32_t root_;
  bool started_ = false;
  size_t leafDepth_ = 0;  // the number of interior levels above the leaves
  std::vector<Level> path_;  // interior pages from the root down, each on the child given last
  uint64_t counted_ = 0;     // pages entered or given
};

}  // namespace db::tree
