// The periodic-task hook: work the application wants done while the engine reads rows for
// ORDER BY and GROUP BY (the application sets its Yield here). It runs once per row read
// for sorting, on the engine's thread; none is set at first.
#pragma once

#include <functional>

namespace db {

void setPeriodicTask(std::function<void()> task);
void runPeriodicTask();

}  // namespace db
