// The wait cursor of long commands, kept on Qt's override-cursor stack.
#include "ui/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace ui::busy {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
  std::chrono::milliseconds moment{250};
  bool running = false;  // an outermost handler is running
  bool shown = false;    // the wait cursor is on the override stack
  Clock::time_point since;
  Clock::time_point painted;  // when the windows were last painted in a handler
};

constexpr std::chrono::milliseconds paintEvery{40};

State& state() {
  static State current;
  return current;
}

void show() {
  State& current = state();
  if (!current.running || current.shown) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  current.shown = true;
}

void hide() {
  State& current = state();
  if (!current.shown) return;
  QGuiApplication::restoreOverrideCursor();
  current.shown = false;
}

}  // namespace

void handlerStarted() {
  state().running = true;
  state().since = state().painted = Clock::now();
}

void handlerEnded() {
  hide();
  state().running = false;
}

void stillWorking() {
  const State& current = state();
  if (current.running && !current.shown && Clock::now() - current.since >= current.moment)
    show();
}

void workFollows() { show(); }

void keepPainted() {
  State& current = state();
  if (!current.running || Clock::now() - current.painted < paintEvery) return;
  // A window's own repaint leaves its children be; each part of it is painted with them.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    for (QWidget* part : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (part->isVisible()) part->repaint();
  }
  current.painted = Clock::now();
}

UserTurn::UserTurn() { hide(); }

UserTurn::~UserTurn() { state().since = state().painted = Clock::now(); }

void setMoment(std::chrono::milliseconds moment) { state().moment = moment; }
std::chrono::milliseconds moment() { return state().moment; }

}  // namespace ui::busy
