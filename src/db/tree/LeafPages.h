// The leaf pages of a table tree in key order, found from its interior pages alone, so that
// the leaves themselves can be read elsewhere (by the threads of a parallel scan).
//
// The leaves of a sound tree all lie at one depth: a tree only grows at its root. The depth is
// taken from the leftmost path, and every child of an interior page one level above it is
// given as a leaf without being read; whoever reads it checks that it is one. A page above
// that depth that turns out to be a leaf is given with its image (held from the page cache).
// Interior pages are read through the page cache and checked as the walker checks them: the
// kind fits the tree, an interior page holds entries, the path neither revisits a page nor
// grows deeper than kMaxDepth, and no more pages are given or entered than the file has.
#pragma once

#include <cstdint>
#include <vector>

#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Walker.h"

namespace db::tree {

class LeafPages {
 public:
  LeafPages(pagestore::DatabaseFile& file, uint32_t root) : file_(file), root_(root) {}

  // The next leaf in key order: its number, and its image when it was read to find it
  // (`held` then holds it); *found is false after the last one.
  Status next(uint32_t* page, pagestore::PageRef* held, bool* found);

 private:
  struct Level {
    pagestore::PageRef page;
    uint32_t offset;
  };
  Status start(uint32_t* page, pagestore::PageRef* held, bool* found);
  Status enter(uint32_t number, pagestore::PageRef& out);
  bool onPath(uint32_t number) const;

  pagestore::DatabaseFile& file_;
  uint32_t root_;
  bool started_ = false;
  size_t leafDepth_ = 0;  // the number of interior levels above the leaves
  std::vector<Level> path_;  // interior pages from the root down, each on the child given last
  uint64_t counted_ = 0;     // pages entered or given
};

}  // namespace db::tree
