// Yield runs the periodic tasks at most once per millisecond tick, never re-entrantly, and
// dispatches no event, so no handler can start inside a long loop; a long handler keeps its
// windows painted all the same, also while one call of a step blocks on a thread of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Fixture.h"
#include "ui/Handler.h"
#include "ui/Progress.h"
#include "ui/Services.h"
#include "ui/Window.h"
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

namespace {

class PaintCounter : public QWidget {
 public:
  using QWidget::QWidget;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

// A window shown on the screen with a part that counts its paints.
class PaintedWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    counter->setGeometry(0, 0, 50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  ui::Window window{"Long", {200, 100}, Qt::white, ui::Frame::Document};
  PaintCounter* counter = new PaintCounter(window.content());
};

}  // namespace

TEST_F(PaintedWindowTest, AHandlerThatRunsLongKeepsItsWindowPaintedAndDispatchesNothing) {
  int paintedInside = 0;
  bool timerFired = false;
  ui::runHandler([&] {
    const int before = counter->paints;
    QTimer::singleShot(0, [&] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120) ui::Yield();
    paintedInside = counter->paints - before;
  });
  EXPECT_GE(paintedInside, 2);  // every 40 ms of the 120
  EXPECT_FALSE(timerFired);
  QCoreApplication::processEvents();
  const int paintedOutside = counter->paints;
  ui::Yield();  // outside a handler Yield paints nothing
  EXPECT_EQ(counter->paints, paintedOutside);
}

// A step whose one call blocks long runs on a thread of its own: the window is painted
// meanwhile, the progress shows a busy bar while the step has told no count and the bytes once
// it has, and what the step throws reaches the caller.
TEST_F(PaintedWindowTest, AStepThatBlocksInOneCallLeavesItsWindowPainted) {
  ui::Progress::setShowAfter(0);
  int paintedDuring = 0, busyMaximum = -1;
  QString countDuring = "none seen", countAtEnd;
  ui::runHandler([&] {
    ui::Progress blocking(QStringLiteral("Clipnest is backing up Notes.rdb!"));
    QTimer::singleShot(0, [&] {
      busyMaximum = blocking.window()->findChild<QProgressBar*>()->maximum();
      countDuring = blocking.window()->findChild<QLabel*>("progresscount")->text();
    });
    const int before = counter->paints;
    blocking.whileRunning([](const ui::Progress::Told& /*told*/) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    paintedDuring = counter->paints - before;

    ui::Progress counting(QStringLiteral("Clipnest is backing up Notes.rdb!"));
    counting.whileRunning([](const ui::Progress::Told& told) { told(5'000'000, 10'000'000); });
    countAtEnd = counting.window()->findChild<QLabel*>("progresscount")->text();
  });
  EXPECT_GE(paintedDuring, 2);  // every 40 ms of the 200
  EXPECT_EQ(busyMaximum, 0);
  EXPECT_EQ(countDuring, "");
  EXPECT_EQ(countAtEnd, "5 of 10 MB copied");
  ui::Progress failing(QStringLiteral("Clipnest is backing up Notes.rdb!"));
  EXPECT_THROW(failing.whileRunning([](const ui::Progress::Told& /*told*/) { throw std::runtime_error("gone"); }),
               std::runtime_error);
  ui::Progress::setShowAfter(1000);
}
