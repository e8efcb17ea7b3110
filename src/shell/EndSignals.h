// The signals that ask the program to end (SIGTERM, which a desktop session sends at logout,
// and SIGHUP, when its terminal or session goes) are taken as "Quit": the open database is
// backed up and let go, the windows close, then the program ends. A second one while that
// runs ends the program at once, by the signal's default action; the database stays whole,
// as every commit leaves it.
//
// The handler only notes the signal and writes one byte into a pipe of its own (both safe in
// a signal handler); the event loop reads the pipe and quits once no handler is running.
#pragma once

namespace shell {

class Application;

// Installs the handlers; from then on the first of these signals quits app.
void quitOnEndSignals(Application& app);

}  // namespace shell
