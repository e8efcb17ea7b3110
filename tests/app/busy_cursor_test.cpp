// The wait cursor: shown by a long handler's Yield, gone when the outermost handler returns,
// away while the user answers a message or a file dialog, and shown at once when a chosen
// file is worked on.
#include <QCursor>
#include <QGuiApplication>
#include <stdexcept>

#include "support/Fixture.h"
#include "ui/BusyCursor.h"
#include "ui/FileDialogs.h"
#include "ui/Handler.h"
#include "ui/Services.h"

namespace {

using namespace std::chrono_literals;

// Reads the application's override cursor before, during and after calls to Yield inside
// runHandler, with the services for messages and file dialogs replaced by functions that note the
// cursor while they run. The moment a handler must run before the cursor shows is set to 0 ms,
// reached at once, or to 1 h, not reached in a test, so no test has to wait. The fixture puts the
// old moment back and checks that no cursor is left over.
bool waitCursorShows() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

class BusyCursorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The moment outlives a test, so it is kept here and restored in TearDown.
    savedMoment_ = ui::busy::moment();
  }
  void TearDown() override {
    ui::busy::setMoment(savedMoment_);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    UiTest::TearDown();
  }

 private:
  std::chrono::milliseconds savedMoment_{};
};

}  // namespace

TEST_F(BusyCursorTest, ShowsOnceTheHandlerHasRunForTheMomentUntilTheOutermostReturns) {
  struct Case {
    std::chrono::milliseconds moment;
    bool shows;
  };
  for (const Case& c : {Case{0ms, true}, Case{1h, false}}) {
    ui::busy::setMoment(c.moment);
    // beforeYield starts as the opposite of what is expected, so it fails if the handler never
    // runs; afterYield and inNested do the same in the 0 ms case.
    bool beforeYield = true, afterYield = false, inNested = false;
    ui::runHandler([&] {
      beforeYield = waitCursorShows();
      ui::Yield();
      afterYield = waitCursorShows();
      ui::runHandler([&] { ui::Yield(); });
      inNested = waitCursorShows();  // a nested handler's end leaves it on
    });
    EXPECT_FALSE(beforeYield);
    EXPECT_EQ(afterYield, c.shows);
    EXPECT_EQ(inNested, c.shows);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  ui::busy::setMoment(0ms);
  ui::Yield();  // outside a handler: no wait cursor
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BusyCursorTest, GoesWhileTheUserAnswersAMessageAndComesBackOnTheNextYield) {
  ui::busy::setMoment(0ms);
  bool duringMessage = true, afterMessage = true, afterYield = false;
  ui::services().message = [&](const QString&) { duringMessage = waitCursorShows(); };
  ui::runHandler([&] {
    ui::Yield();
    ui::Message("Clipnest has been backed up!");
    afterMessage = waitCursorShows();
    ui::Yield();
    afterYield = waitCursorShows();
  });
  EXPECT_FALSE(duringMessage);
  EXPECT_FALSE(afterMessage);
  EXPECT_TRUE(afterYield);
}

TEST_F(BusyCursorTest, ShowsAtOnceWhenAChosenFileIsWorkedOn) {
  // With an hour to go, Yield alone cannot bring up the cursor, so one seen after the dialog comes
  // from the chosen file.
  ui::busy::setMoment(1h);
  for (const bool chooses : {true, false}) {
    // afterDialog starts as the opposite of the expected value, so a handler that stops early
    // fails in both passes.
    bool duringDialog = true, afterDialog = !chooses;
    ui::services().openFileDialog = [&](const ui::FileType&) {
      duringDialog = waitCursorShows();
      return chooses ? programPath("notes.txt") : QString();
    };
    ui::runHandler([&] {
      ui::Yield();
      ui::GetOpenFolderItem({"text", {"*.txt"}});
      afterDialog = waitCursorShows();
    });
    EXPECT_FALSE(duringDialog);
    EXPECT_EQ(afterDialog, chooses);
  }
}

TEST_F(BusyCursorTest, AnExceptionLeavingTheOutermostHandlerTakesItAway) {
  ui::busy::setMoment(0ms);
  // The exception has to pass through runHandler unchanged, and the cursor must still be taken
  // away on that way out.
  EXPECT_THROW(ui::runHandler([] {
                 ui::Yield();
                 throw std::runtime_error("escapes");
               }),
               std::runtime_error);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
