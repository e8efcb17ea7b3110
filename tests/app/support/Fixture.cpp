// Temporary folders, recorded services and the event loop for the application tests.
#include "support/Fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QTest>
#include <QTimer>

#include "chooser/Window1.h"
#include "records/launch2.h"

// Puts recorded services and temporary folders under the program for one test and takes them away
// again. The SetUp methods run from the base outwards: UiTest swaps the services, AppTest builds
// the application and registers the windows, ChooserTest starts it. TearDown goes the opposite
// way, because the service lambdas hold this fixture's address and must not outlive it. Tests
// mostly work without an event loop; runLoop() is for those that need one.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"';
  for (const char32_t c : text.toUcs4()) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
      *out << char(c);
    else
      *out << QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')).toStdString();
  }
  *out << '"';
}

void UiTest::SetUp() {
  ASSERT_TRUE(program_.isValid() && preferences_.isValid() && elsewhere_.isValid());
  savedServices_ = ui::services();
  ui::Services& services = ui::services();
  services.message = [this](const QString& text) { messages << text; };
  services.question = [this](const QString& text, const QString&, const QString&) {
    questions << text;
    return answerYes;
  };
  services.showURL = [this](const QString& address) { openedAddresses << address; };
  services.programFolder = [this] { return program_.path(); };
  services.preferencesFolder = [this] { return preferences_.path(); };
  savedWorkingDirectory_ = QDir::currentPath();
  QDir::setCurrent(elsewhere_.path());
}

void UiTest::TearDown() {
  // The working directory is left before the temporary folders, which are members, are removed
  // with the fixture.
  QDir::setCurrent(savedWorkingDirectory_);
  ui::services() = savedServices_;
}

void AppTest::SetUp() {
  UiTest::SetUp();
  // The application is made after UiTest::SetUp, so it meets the test's services from its
  // construction on.
  app = std::make_unique<shell::Application>();
  chooser::install(*app);
  records::install(*app);
}

void AppTest::TearDown() {
  app.reset();
  // Events still queued after the application is gone are handled while the test's services are in
  // place.
  QCoreApplication::processEvents();
  UiTest::TearDown();
}

void ChooserTest::SetUp() {
  AppTest::SetUp();
  startProgram();
  chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
}

void AppTest::startProgram() { app->start(); }

QList<QWidget*> AppTest::visibleWindows() {
  QList<QWidget*> visible;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) visible << widget;
  return visible;
}

ui::Window* AppTest::window(const QString& title) const {
  QList<ui::Window*> found;
  for (ui::Window* open : ui::Window::openWindows())
    if (open->windowTitle() == title) found << open;
  // EXPECT, not ASSERT, because an ASSERT can only return from a function without a result. No
  // match and several matches both give null.
  EXPECT_EQ(found.size(), 1) << "windows titled " << title.toStdString();
  return found.size() == 1 ? found.first() : nullptr;
}

std::optional<int> AppTest::runLoop(const std::function<void()>& action) {
  bool timedOut = false;
  // Queued with no delay, the action runs inside exec(). Called directly, an exit it asks for
  // would come before the loop and have no effect.
  QTimer::singleShot(0, action);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(-1);
  });
  watchdog.start(5000);
  const int result = QCoreApplication::exec();
  // The flag decides, not the result, since a program may itself end with -1.
  if (timedOut) return std::nullopt;
  return result;
}

void activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

void clickCloseBox(QWidget& window) {
  // Delivered to the native window as the platform does, the widget gets it spontaneously.
  QCloseEvent event;
  // windowHandle() is null until the native window exists, so the window must have been shown
  // before.
  QCoreApplication::sendEvent(window.windowHandle(), &event);
}
