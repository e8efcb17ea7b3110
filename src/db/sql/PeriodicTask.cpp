// The periodic-task hook; see PeriodicTask.h.
#include "db/PeriodicTask.h"

namespace db {

namespace {
std::function<void()>& periodicTask() {
  static std::function<void()> task;
  return task;
}
}  // namespace

void setPeriodicTask(std::function<void()> task) { periodicTask() = std::move(task); }

void runPeriodicTask() {
  if (periodicTask()) periodicTask()();
}

}  // namespace db
