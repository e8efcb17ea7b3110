// SIGTERM and SIGHUP as "Quit"; see EndSignals.h.
#include "shell/EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "shell/Application.h"

namespace shell {

namespace {

volatile sig_atomic_t endAsked = 0;
int pipeIn = -1;  // written by the handler

void onEndSignal(int number) {
  if (endAsked != 0) {
    // Asked again while the program closes: the signal's own action ends it now.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    ::raise(number);
    return;
  }
  endAsked = 1;
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(pipeIn, &byte, 1);
  errno = savedErrno;
}

}  // namespace

void quitOnEndSignals(Application& app) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default action
  pipeIn = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, out = ends[0]] {
    char byte;
    while (::read(out, &byte, 1) > 0) {
    }
    app.quitWhenNoHandlerRuns();
  });
  struct sigaction ending {};
  ending.sa_handler = onEndSignal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = SA_RESTART;  // the engine's reads and writes go on undisturbed
  for (const int number : {SIGTERM, SIGHUP}) ::sigaction(number, &ending, nullptr);
}

}  // namespace shell
