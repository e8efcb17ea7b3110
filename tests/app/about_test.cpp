// The about window: a new application-modal window for every About command, closed only by
// "OK!" (its default button); "Go!" hands the address to the browser and keeps it open.
#include <QAction>
#include <QTest>

#include "support/Fixture.h"
#include "ui/EditField.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

namespace {

// Opens about windows through the chooser's menu item and finds them by title among the open
// windows, since the command hands back no pointer. The tests then click or type as a user would
// and look at the same list again to see which windows are left. Each test calls openAbout itself,
// so it starts from a window it made.
QList<ui::Window*> aboutWindows() {
  QList<ui::Window*> found;
  for (ui::Window* open : ui::Window::openWindows())
    if (open->windowTitle() == "About Clipnest!") found << open;
  return found;
}

class AboutTest : public ChooserTest {
 protected:
  ui::Window* openAbout() {
    chooser->menuBar()->item("AppleAboutClipnest").trigger();
    // The list runs oldest first, so the last match is the newest window; nullptr tells the test
    // that none opened.
    return aboutWindows().isEmpty() ? nullptr : aboutWindows().last();
  }
};

}  // namespace

TEST_F(AboutTest, EachAboutCommandOpensANewModalWindowThatOkAloneCloses) {
  ui::Window* first = openAbout();
  ui::Window* second = openAbout();
  ASSERT_EQ(aboutWindows().size(), 2);
  ASSERT_NE(first, second);
  for (ui::Window* about : {first, second}) {
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(about->content()->size(), QSize(432, 343));
    EXPECT_EQ(about->menuBar(), nullptr);
  }
  EXPECT_NE(&app->sharedAbout(), first);  // the command never fills the shared slot
  EXPECT_NE(&app->sharedAbout(), second);
  // The list compared after the click must hold second alone, so the shared window has to be gone
  // by then.
  app->sharedAbout().close();

  // A QPointer turns null when its object is deleted, which lets the last check prove that the
  // window was released.
  QPointer<ui::Window> closing = first;
  QTest::mouseClick(&first->control<ui::PushButton>("ok"), Qt::LeftButton);
  EXPECT_EQ(aboutWindows(), QList<ui::Window*>{second});
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(chooser->isVisible());
  // A closed window is deleted by a deferred event, which is sent by hand here because no event
  // loop is running.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
}

TEST_F(AboutTest, WindowSystemCannotCloseItButReturnPressesOk) {
  ui::Window* about = openAbout();
  ASSERT_NE(about, nullptr);
  clickCloseBox(*about);  // as the window manager would ask
  EXPECT_EQ(aboutWindows().size(), 1);
  // No button here answers to Escape, so the window stays; Return then finds the default button.
  QTest::keyClick(about, Qt::Key_Escape);
  EXPECT_EQ(aboutWindows().size(), 1);
  QTest::keyClick(about, Qt::Key_Return);
  EXPECT_TRUE(aboutWindows().isEmpty());
}

TEST_F(AboutTest, GoHandsTheAddressToTheBrowserAndKeepsTheWindowOpen) {
  ui::Window* about = openAbout();
  ASSERT_NE(about, nullptr);
  auto& address = about->control<ui::EditField>("aboutfield2");
  EXPECT_EQ(address.Text(), "https://clipnest.example.org/");
  EXPECT_TRUE(address.ReadOnly());
  QTest::mouseClick(&about->control<ui::PushButton>("gou"), Qt::LeftButton);
  EXPECT_EQ(openedAddresses, QStringList{"https://clipnest.example.org/"});
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(about->control<ui::PushButton>("ok").isDefault());
  EXPECT_EQ(about->control<ui::StaticText>("StaticText1").Caption(),
            QString("Clipnest 1.0 \u00b7 made by the Clipnest developers"));
}

TEST_F(AboutTest, QuittingClosesAboutWindowsToo) {
  openAbout();
  EXPECT_EQ(runLoop([this] { app->quit(); }), 0);
  EXPECT_TRUE(ui::Window::openWindows().isEmpty());
}
