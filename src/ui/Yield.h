// The runtime's periodic tasks and the real Yield. The program itself defines no periodic
// task, so the list is empty in the program; the long loops still call Yield once per pass.
//
// Invariants: tasks run at most once per millisecond tick, never re-entrantly, and no window
// event (input, paint, timer, posted event) is dispatched, so no handler can start inside one.
#pragma once

#include <functional>

namespace ui {

// Adds a task that Yield runs; returns an id for removePeriodicTask.
int addPeriodicTask(std::function<void()> task);
void removePeriodicTask(int id);

// Runs every periodic task once when the millisecond tick has changed since the last run;
// otherwise returns at once.
void runPeriodicTasks();

}  // namespace ui
