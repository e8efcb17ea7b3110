// Every event handler (window Open, Close and EnableMenuItems, menu commands, control events)
// runs through runHandler. It keeps track of whether a handler is running, so the shell can
// act only after the outermost one has returned, and catches what escapes a handler: the
// last resort, which the shell decides. It also tells the wait cursor (BusyCursor.h) when
// the outermost handler begins and ends.
#pragma once

#include <QString>
#include <functional>

namespace ui {

struct HandlerHooks {
  // Called with the class name of an exception that escaped a handler.
  std::function<void(const QString& exceptionClass)> unhandledException;
  // Called each time the outermost running handler has returned.
  std::function<void()> afterOutermostHandler;
};

// Installs the hooks; pass empty hooks to remove them.
void setHandlerHooks(HandlerHooks hooks);

// Runs handler to its end. Once the program is ending (after an unhandled exception), new
// handlers no longer run.
void runHandler(const std::function<void()>& handler);
bool insideHandler();

// Runs `task` once the outermost running handler has returned (at once when none runs): a
// window closed inside a handler is deleted then, so that nothing the handler still runs (a
// long step's progress lets the toolkit deliver its posted events) meets a deleted window.
void afterHandlers(std::function<void()> task);

// Stops running handlers from now on; set by the last resort, cleared by setHandlerHooks.
void stopHandlers();

// The demangled class name of the exception being handled (inside a catch block).
QString currentExceptionClass();

}  // namespace ui
