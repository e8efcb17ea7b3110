// The last resort: an exception that escapes a handler is named in a message, and the
// program ends.
#include <QTimer>

#include "support/Fixture.h"
#include "ui/Handler.h"
#include "ui/ListBox.h"

namespace demo {
// An exception is thrown inside a handler, by a list box, and while the first window is being
// made. Each time the program must end with result 1 and a message naming the full class, which is
// why this type sits in a namespace of its own.
struct BrokenThing {};
}  // namespace demo

TEST_F(AppTest, ExceptionEscapingAHandlerIsNamedAndEndsTheProgram) {
  startProgram();
  bool laterHandlerRan = false;
  const auto result = runLoop([&] {
    ui::runHandler([] { throw demo::BrokenThing(); });
    // Queued behind the failing handler in the same turn of the loop, it must be held back
    // although the loop has not yet returned.
    ui::runHandler([&] { laterHandlerRan = true; });
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(messages, QStringList{"An exception of class demo::BrokenThing was not handled.\n"
                                  "The application must shut down."});
  EXPECT_FALSE(laterHandlerRan);
}

TEST_F(AppTest, ListBoxErrorReachesTheLastResortWithItsClass) {
  startProgram();
  ui::Window* chooser = window("Select Database!");
  ASSERT_NE(chooser, nullptr);
  const auto result = runLoop([&] {
    ui::runHandler([&] { chooser->control<ui::ListBox>("launchbox").Cell(0, 0); });
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().startsWith("An exception of class ui::OutOfBoundsException "));
}

TEST_F(AppTest, ExceptionDuringStartUpEndsWithoutRunningTheLoop) {
  // The factory throws within run itself, outside any handler.
  app->setWindow1Factory([](shell::Application&) -> ui::Window* {
    throw std::runtime_error("no chooser");
  });
  EXPECT_EQ(app->run(), 1);
  EXPECT_EQ(messages, QStringList{"An exception of class std::runtime_error was not handled.\n"
                                  "The application must shut down."});
}
