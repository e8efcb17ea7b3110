// Reading lines of standard input; see LineInput.h.
#include "LineInput.h"

#include <unistd.h>

#include <cerrno>

#include "Interrupt.h"

namespace clipnest_db {

LineInput::Got LineInput::next(std::string& line) {
  while (true) {
    const size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      line.assign(buffer_, start_, end - start_);
      start_ = end + 1;
      return Got::Line;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    if (ended_) {
      if (buffer_.empty()) return Got::End;
      line = std::move(buffer_);
      buffer_.clear();
      return Got::Line;
    }
    const Ready ready = waitForInput(STDIN_FILENO);
    if (ready == Ready::Interrupt) return Got::Interrupt;
    char chunk[1 << 16];
    const ssize_t got = ready == Ready::Failed ? 0 : ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      ended_ = true;  // the end, or input that cannot be read: what came is all there is
    } else {
      buffer_.append(chunk, size_t(got));
    }
  }
}

}  // namespace clipnest_db
