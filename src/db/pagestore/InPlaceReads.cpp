// Pages read in place; see InPlaceReads.h.
#include "db/pagestore/InPlaceReads.h"

#include <setjmp.h>
#include <algorithm>
#include <signal.h>

#include "db/pagestore/Format.h"
#include "db/pagestore/Limits.h"

namespace db::pagestore {

namespace {

thread_local sigjmp_buf* activeGuard = nullptr;
struct sigaction previousAction;

void onBusError(int signal, siginfo_t* info, void* context) {
  if (activeGuard != nullptr) siglongjmp(*activeGuard, 1);
  // Not a read of ours: the signal goes where it went before the guard, and the guard stays.
  if (previousAction.sa_flags & SA_SIGINFO) {
    if (previousAction.sa_sigaction) previousAction.sa_sigaction(signal, info, context);
  } else if (previousAction.sa_handler != SIG_DFL) {
    if (previousAction.sa_handler != SIG_IGN) previousAction.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the process ends, as it would have without the guard
    ::raise(SIGBUS);
  }
}

// Installs the guard's handler once; false when the system refused it.
bool handlerInstalled() {
  static const bool installed = [] {
    struct sigaction action = {};
    action.sa_sigaction = onBusError;
    // Not blocked while the handler runs, so that leaving it by a jump needs no saved mask.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previousAction) == 0;
  }();
  return installed;
}

}  // namespace

bool guardInPlace() {
  if (!handlerInstalled()) return false;
  struct sigaction current;
  return sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onBusError;
}

const uint8_t* PageWindow::page(uint32_t number, uint64_t fileLength) {
  const uint64_t offset = format::pageOffset(number);
  if (unmappable_ || offset + format::kPageSize > fileLength) return nullptr;
  const bool inWindow = length_ > 0 && offset >= start_ && offset + format::kPageSize <= start_ + length_;
  if (inWindow && (address_ || --refusalsBeforeLookingAgain_ > 0)) return address_ ? address_ + (offset - start_) : nullptr;
  if (!inWindow) {
    release();
    if (!guardInPlace()) return nullptr;  // another handler took SIGBUS: pages are read, not mapped
    // Whole pages of the file at a time (a mapping begins on a page of the system's).
    const uint64_t window = std::max<uint64_t>(1, limits().inPlaceReadBytes / format::kPageSize) * format::kPageSize;
    start_ = offset / window * window;
    // A page that begins in this window ends in it too: one page more than the window.
    length_ = size_t(std::min(window + format::kPageSize, fileLength - start_));
  }
  // A mapped page the system does not hold is read when it is touched, and with it all the
  // system reads around it (megabytes), while the caller waits: a window not held whole is
  // read with ordinary reads, which the system reads ahead of as the reader goes on. Once a
  // quarter of its pages has been asked for (and so read and held), it is looked at again.
  if (!file_.cached(start_, length_)) {
    refusalsBeforeLookingAgain_ = std::max<size_t>(1, length_ / format::kPageSize / 4);
    return nullptr;
  }
  address_ = file_.map(start_, length_);
  unmappable_ = address_ == nullptr;
  return address_ ? address_ + (offset - start_) : nullptr;
}

void PageWindow::release() {
  if (address_) file_.unmap(address_, length_);
  address_ = nullptr;
  length_ = 0;
}

bool readGuarded(const std::function<bool()>& read) {
  if (!handlerInstalled()) return false;
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    activeGuard = nullptr;
    return false;
  }
  activeGuard = &jump;
  const bool result = read();
  activeGuard = nullptr;
  return result;
}

}  // namespace db::pagestore
