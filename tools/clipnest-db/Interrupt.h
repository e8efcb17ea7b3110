// Ctrl-C (SIGINT) in the tool: caught, so that it never ends the tool before the changes the
// user was shown are saved. At the prompt it cancels the line being typed; while a statement
// or command runs, the work that can stop between its steps (a SELECT's rows, .import between
// files) stops there, and the rest finishes first. The handler only notes the signal and wakes
// a reader waiting in waitForInput, whichever thread the signal reached.
#pragma once

namespace clipnest_db {

// Installs the handler (once).
void catchInterrupts();
// Whether Ctrl-C came since the last clearInterrupt.
bool interrupted();
void clearInterrupt();

enum class Ready { Input, Interrupt, Failed };
// Waits until descriptor `fd` can be read or Ctrl-C comes.
Ready waitForInput(int fd);

}  // namespace clipnest_db
