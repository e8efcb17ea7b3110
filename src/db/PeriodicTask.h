// The periodic-task hook: work the application wants done while the engine reads rows for
// ORDER BY and GROUP BY, and while the parallel scan (Database::ScanRows) runs (the
// application sets its Yield here). It runs once per row read for sorting; the parallel scan
// runs it after each part it takes, at least every 10 ms while it waits for one, and once per
// row where the calling thread reads on by itself. Always on the calling thread, never on a
// worker of the scan; none is set at first.
#pragma once

#include <functional>

namespace db {

void setPeriodicTask(std::function<void()> task);
void runPeriodicTask();

}  // namespace db
