// The wait cursor while a command runs longer than a moment. The long loops of the handlers
// call Yield once per pass; the first Yield after a moment of handler time shows the wait
// cursor over every window, and it goes when the outermost handler returns. While the user
// answers a message or a file dialog the normal cursor is back; once a file has been chosen,
// the work on it follows at once, so the wait cursor shows straight away.
//
// While a handler runs, its windows stay painted: every 40 ms of handler time each visible
// window is painted afresh (what was covered or changed shows again). No event is dispatched
// for it: input and the window system's messages wait until the handler has returned, so no
// handler starts inside another.
//
// Invariants: the wait cursor is pushed onto Qt's override cursors at most once and popped
// exactly once; outside a handler it never shows, and keepPainted does nothing.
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
// Called by Yield: paints every visible window when the handler has run 40 ms since they
// were last painted.
void keepPainted();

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
