// Reading pages in place: a window of the database file mapped for reading, so that a page can
// be looked at without being copied, and a guard that turns the SIGBUS of a mapped byte that
// cannot be read — the file was cut short by another program, the disk failed — into an
// answer instead of the end of the process.
//
// Invariants: at most one window is mapped per file, so the memory the mappings take stays
// within a window's size; the guard is active only while its read runs, and a SIGBUS outside
// it goes where it went before the guard was installed (the guard stays); a window is mapped
// only while the guard's handler is the one in place (looked at each time one is mapped), so
// when it could not be installed, or another handler took its place, pages are read with
// ordinary reads.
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
  size_t length_ = 0;  // of the window last looked at: mapped, or not held by the system (address_ null)
  size_t refusalsBeforeLookingAgain_ = 0;  // pages of a window not held to refuse before asking the system again
  bool unmappable_ = false;
};

// Runs `read` and returns what it returns — or false when a mapped byte it read could not be
// read, or when the guard could not be installed (then `read` does not run). `read` must not allocate or own anything: a failed read leaves it at once, without
// unwinding.
bool readGuarded(const std::function<bool()>& read);

}  // namespace db::pagestore
