// Catching Ctrl-C; see Interrupt.h.
#include "Interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace clipnest_db {

namespace {

volatile std::sig_atomic_t noted = 0;
int wakeUp[2] = {-1, -1};  // the handler writes a byte here; waitForInput polls it

void onInterrupt(int) {
  const int saved = errno;
  noted = 1;
  if (wakeUp[1] >= 0) {
    const ssize_t written = ::write(wakeUp[1], "x", 1);
    (void)written;  // a full pipe holds a wake-up already
  }
  errno = saved;
}

void drainWakeUps() {
  char bytes[64];
  while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void catchInterrupts() {
  if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the engine's reads and writes go on; the prompt polls the pipe
  ::sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return noted != 0; }

void clearInterrupt() {
  noted = 0;
  if (wakeUp[0] >= 0) drainWakeUps();
}

Ready waitForInput(int fd) {
  while (true) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeUp[0], POLLIN, 0}};
    if (noted) return Ready::Interrupt;
    const int count = ::poll(watched, wakeUp[0] >= 0 ? 2 : 1, -1);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Ready::Failed;
    if (noted || (watched[1].revents & POLLIN)) return Ready::Interrupt;
    if (watched[0].revents != 0) return Ready::Input;
  }
}

}  // namespace clipnest_db
