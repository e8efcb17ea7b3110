// The progress of a long step: nothing for a short one; after its moment, a modal window
// titled "Message" in the program's colours with the bytes copied, gone when the step ends.
#include <QLabel>
#include <QLocale>
#include <QPointer>

#include "support/Fixture.h"
#include "ui/Progress.h"

TEST_F(UiTest, ALongStepShowsItsProgressInTheProgramsColoursUntilItEnds) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QPointer<QWidget> shown;
  {
    ui::Progress quick(QStringLiteral("Clipnest is backing up Notes.rdb!"));
    quick.bytesDone(1, 2);
    EXPECT_EQ(quick.window(), nullptr);  // within its moment
  }
  ui::Progress::setShowAfter(0);
  {
    ui::Progress slow(QStringLiteral("Clipnest is backing up Notes.rdb!"));
    slow.bytesDone(1'204'000'000, 6'300'500'000);
    shown = slow.window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), "Message");
    EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(shown->palette().color(QPalette::Window), QColor(33, 57, 165));
    EXPECT_EQ(shown->findChild<QLabel*>("progresscaption")->text(), "Clipnest is backing up Notes.rdb!");
    EXPECT_EQ(shown->findChild<QLabel*>("progresscount")->text(), "1,204 of 6,301 MB copied");
    slow.bytesDone(6'300'500'000, 6'300'500'000);
    EXPECT_EQ(shown->findChild<QLabel*>("progresscount")->text(), "6,301 of 6,301 MB copied");
  }
  ui::Progress::setShowAfter(1000);
  QLocale::setDefault(QLocale::system());
  EXPECT_TRUE(shown.isNull());
}
