// The wait cursor while a command runs longer than a moment. The long loops of the handlers
// call Yield once per pass; the first Yield after a moment of handler time shows the wait
// cursor over every window, and it goes when the outermost handler returns. While the user
// answers a message or a file dialog the normal cursor is back; once a file has been chosen,
// the work on it follows at once, so the wait cursor shows straight away.
//
// Invariants: the wait cursor is pushed onto Qt's override cursors at most once and popped
// exactly once; outside a handler it never shows.
#pragma once

#include <chrono>

namespace ui::busy {

// Called by runHandler when the outermost handler begins and when it has returned.
void handlerStarted();
void handlerEnded();

// Called by Yield: shows the wait cursor once the handler has run for the moment.
void stillWorking();
// Shows the wait cursor now, when a handler is running.
void workFollows();

// Puts the normal cursor back while the user answers a message or a dialog; the moment is
// counted again from its end.
class UserTurn {
 public:
  UserTurn();
  ~UserTurn();
  UserTurn(const UserTurn&) = delete;
  UserTurn& operator=(const UserTurn&) = delete;
};

// How long a handler runs before the wait cursor shows; tests shorten it.
void setMoment(std::chrono::milliseconds moment);
std::chrono::milliseconds moment();

}  // namespace ui::busy
