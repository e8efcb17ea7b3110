// Periodic tasks run by Yield, gated by the millisecond tick.
#include "ui/Yield.h"

#include <chrono>
#include <map>

namespace ui {

namespace {

struct PeriodicTasks {
  std::map<int, std::function<void()>> byId;
  int nextId = 1;
  long long lastTick = -1;
  bool running = false;
};

PeriodicTasks& tasks() {
  static PeriodicTasks all;
  return all;
}

long long millisecondTick() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int addPeriodicTask(std::function<void()> task) {
  const int id = tasks().nextId++;
  tasks().byId.emplace(id, std::move(task));
  return id;
}

void removePeriodicTask(int id) { tasks().byId.erase(id); }

void runPeriodicTasks() {
  PeriodicTasks& all = tasks();
  const long long tick = millisecondTick();
  if (all.running || tick == all.lastTick) return;
  all.lastTick = tick;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(all.running);
  // A copy, so that a task may add or remove tasks while the others run.
  const auto snapshot = all.byId;
  for (const auto& [id, task] : snapshot) task();
}

}  // namespace ui
