#include "support/ProgressWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "ui/Progress.h"

namespace {

QWidget* shownProgress() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "progress" && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

std::set<std::pair<QString, int>> progressShownDuring(const std::function<void()>& step) {
  std::set<std::pair<QString, int>> seen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&seen] {
    if (QWidget* window = shownProgress())
      seen.insert({window->findChild<QLabel*>("progresscaption")->text(), window->findChild<QProgressBar*>()->maximum()});
  });
  ui::Progress::setShowAfter(0);
  watch.start(0);
  step();
  watch.stop();
  ui::Progress::setShowAfter(1000);
  EXPECT_EQ(shownProgress(), nullptr) << "a progress window is left";
  return seen;
}
