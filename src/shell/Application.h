// The application shell: owns AppGlobals, the shared-instance slots of the three window
// classes, the menu bars of the document windows, quitting, and the end of the program.
//
// Invariants: one AppGlobals, created before the first window. A window in its slot leaves
// the slot when it closes; the next request creates a new one. The program ends when it
// quits, or when no window is left after the outermost running handler has returned (a
// handler that closes one window and shows another never ends it). An exception that escapes
// a handler is shown as the last resort and ends the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "shell/AppGlobals.h"
#include "ui/Window.h"

namespace shell {

class Application : public QObject {
  Q_OBJECT

 public:
  // Makes a new window of a class; the application attaches its menu bar, runs Open and
  // shows it.
  using WindowFactory = std::function<ui::Window*(Application&)>;

  Application();
  ~Application() override;

  AppGlobals& globals() { return globals_; }

  void setWindow1Factory(WindowFactory factory) { window1_.factory = std::move(factory); }
  void setLaunch2Factory(WindowFactory factory) { launch2_.factory = std::move(factory); }

  // The shared instance of each window class, created (Open run, shown) when the slot is
  // empty.
  ui::Window& sharedWindow1();
  ui::Window& sharedLaunch2();
  ui::Window& sharedAbout();
  // A new about window outside the shared slot.
  ui::Window& newAboutWindow();

  // Start-up: shows the shared chooser; then runs the event loop and returns its result.
  int run();
  // Start-up without the event loop.
  void start();
  // Closes every open window (each one's Close runs), then ends the event loop.
  void quit();
  // Quits now, or, while a handler runs (a message or a dialog of it waiting for the user),
  // as soon as the outermost one has returned.
  void quitWhenNoHandlerRuns();

 private:
  struct Slot {
    WindowFactory factory;
    QPointer<ui::Window> instance;
  };

  ui::Window& shared(Slot& slot);
  ui::Window& create(const WindowFactory& factory, Slot* slot);
  void scheduleEndCheck();
  void endIfNoWindowLeft();
  void lastResort(const QString& exceptionClass);
  void end(int exitCode);

  AppGlobals globals_;
  Slot window1_;
  Slot launch2_;
  Slot about_;
  bool endCheckScheduled_ = false;
  bool quitAsked_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

// "An exception of class %1 was not handled." + line break + "The application must shut down."
QString lastResortMessage(const QString& exceptionClass);

}  // namespace shell
