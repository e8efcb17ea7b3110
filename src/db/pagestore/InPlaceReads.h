// Reading pages in place: a window of the database file mapped for reading, so that a page can
// be looked at without being copied, and a guard that turns the SIGBUS of a mapped byte that
// cannot be read — the file was cut short by another program, the disk failed — into an
// answer instead of the end of the process.
//
// Invariants: at most one window is mapped per file, so the memory the mappings take stays
// within a window's size; the guard is active only while its read runs, and a SIGBUS outside
// it goes to the handler there was before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "db/pagestore/FileLayer.h"

namespace db::pagestore {

class PageWindow {
 public:
  explicit PageWindow(File& file) : file_(file) {}
  ~PageWindow() { release(); }
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  // The image of page `number` of a file of `fileLength` bytes, mapped; nullptr when the
  // page does not lie in the file or the file cannot be mapped. Valid until the next call.
  const uint8_t* page(uint32_t number, uint64_t fileLength);
  void release();

 private:
  File& file_;
  const uint8_t* address_ = nullptr;
  uint64_t start_ = 0;
  size_t length_ = 0;
  bool unmappable_ = false;
};

// Runs `read` and returns what it returns — or false when a mapped byte it read could not be
// read. `read` must not allocate or own anything: a failed read leaves it at once, without
// unwinding.
bool readGuarded(const std::function<bool()>& read);

}  // namespace db::pagestore
