// The deferred-row file of a cursor: rows written by Replace current whose key changed,
// kept until the cursor's scan ends. Rows are held in memory up to Limits::deferredRowBytes
// (taken when the first row is added); beyond it they
// go to a temporary file (each a 4-byte length in host byte order, then the image), which
// is gone once the rows have been handed out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "db/pagestore/Status.h"
#include "db/pagestore/FileLayer.h"

namespace db::tree {

class DeferredRows {
 public:
  Status append(std::string_view image);
  bool empty() const { return buffer_.empty() && fileSize_ == 0; }
  // Bytes of the rows held now: a mark that truncate() goes back to.
  size_t size() const { return size_t(fileSize_) + buffer_.size(); }
  // Forgets the rows added after the mark `size` (taken with size(); nothing when it is not
  // below the size now).
  void truncate(size_t size);
  // Hands every row to `each` in the order they were added and forgets them; stops at the
  // first failure.
  Status drain(const std::function<Status(std::string_view)>& each);


 private:
  Status spill();

  size_t memoryLimit_ = 0;  // 0 until the first row

  std::string buffer_;
  std::unique_ptr<pagestore::File> file_;
  uint64_t fileSize_ = 0;
};

}  // namespace db::tree
