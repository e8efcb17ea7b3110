// Window instances, quitting, the end of the program and the last resort.
#include "shell/Application.h"

#include <QApplication>

#include "db/PeriodicTask.h"
#include "shell/AboutWindow.h"
#include "shell/Menus.h"
#include "ui/Accessibility.h"
#include "ui/Handler.h"
#include "ui/Services.h"

namespace shell {

QString lastResortMessage(const QString& exceptionClass) {
  return QStringLiteral("An exception of class %1 was not handled.").arg(exceptionClass) +
         QStringLiteral("\nThe application must shut down.");
}

Application::Application() {
  // The program decides when it ends: closing the last window inside a handler that then
  // shows the next one must not end the event loop.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  ui::installAccessibility();
  // While the engine reads rows for sorting, the program yields once per row.
  db::setPeriodicTask([] { ui::Yield(); });
  about_.factory = [](Application&) { return new about(); };
  ui::setHandlerHooks({
      .unhandledException = [this](const QString& exceptionClass) { lastResort(exceptionClass); },
      .afterOutermostHandler = [this] { scheduleEndCheck(); },
  });
}

Application::~Application() {
  ui::setHandlerHooks({});
  db::setPeriodicTask(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qDeleteAll(ui::Window::openWindows());
}

ui::Window& Application::sharedWindow1() { return shared(window1_); }
ui::Window& Application::sharedLaunch2() { return shared(launch2_); }
ui::Window& Application::sharedAbout() { return shared(about_); }
ui::Window& Application::newAboutWindow() { return create(about_.factory, nullptr); }

ui::Window& Application::shared(Slot& slot) {
  if (slot.instance) return *slot.instance;
  return create(slot.factory, &slot);
}

ui::Window& Application::create(const WindowFactory& factory, Slot* slot) {
  ui::Window* window = factory(*this);
  if (window->frame() == ui::Frame::Document) window->setMenuBar(addMenuBar(*this, *window));
  if (slot != nullptr) {
    slot->instance = window;
    connect(window, &ui::Window::closed, this, [slot] { slot->instance = nullptr; });
  }
  window->openAndShow();
  return *window;
}

int Application::run() {
  start();
  if (ended_) return exitCode_;
  return QCoreApplication::exec();
}

void Application::start() {
  ui::runHandler([this] { sharedWindow1(); });
}

void Application::quit() {
  const QList<ui::Window*> windows = ui::Window::openWindows();
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) (*window)->close();
  end(0);
}

void Application::quitWhenNoHandlerRuns() {
  quitAsked_ = true;
  scheduleEndCheck();
}

void Application::scheduleEndCheck() {
  if (endCheckScheduled_) return;
  endCheckScheduled_ = true;
  // Queued, so that the check follows the event being handled to its very end (a closing
  // window leaves the list of open windows only after its Close handler).
  QMetaObject::invokeMethod(this, &Application::endIfNoWindowLeft, Qt::QueuedConnection);
}

void Application::endIfNoWindowLeft() {
  endCheckScheduled_ = false;
  if (ui::insideHandler()) return;  // the check comes again after the outermost handler
  if (quitAsked_) quit();
  if (ui::Window::openWindows().isEmpty()) end(0);
}

void Application::lastResort(const QString& exceptionClass) {
  ui::stopHandlers();
  ui::Message(lastResortMessage(exceptionClass));
  end(1);
}

void Application::end(int exitCode) {
  if (ended_) return;
  ended_ = true;
  exitCode_ = exitCode;
  QCoreApplication::exit(exitCode);
}

}  // namespace shell
