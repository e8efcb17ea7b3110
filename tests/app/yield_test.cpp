// Yield runs the periodic tasks at most once per millisecond tick, never re-entrantly, and
// dispatches no event, so no handler can start inside a long loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>

#include "support/Fixture.h"
#include "ui/Yield.h"

TEST(Yield, RunsTasksOncePerTickAndDispatchesNoEvents) {
  int runs = 0;
  int nested = 0;
  const int task = ui::addPeriodicTask([&] {
    ++runs;
    ui::runPeriodicTasks();  // a task that yields is not re-entered
    ++nested;
  });
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });

  QElapsedTimer clock;
  clock.start();
  int calls = 0;
  while (clock.elapsed() < 20) {
    ui::runPeriodicTasks();
    ++calls;
  }
  QThread::msleep(2);
  ui::runPeriodicTasks();
  const qint64 ticks = clock.elapsed() + 1;
  ui::removePeriodicTask(task);
  ui::runPeriodicTasks();

  EXPECT_GE(runs, 2);
  EXPECT_LE(runs, ticks + 1);  // at most one run per millisecond tick
  EXPECT_LT(runs, calls);
  EXPECT_EQ(nested, runs);
  EXPECT_FALSE(timerFired);
  QCoreApplication::processEvents();
  EXPECT_TRUE(timerFired);
}
