// Dates from the clock: their parts, and the short date and long time of the locale that the
// record stamps are made of.
#include <QLocale>

#include "recordmodel/Stamp.h"
#include "support/Fixture.h"
#include "ui/Date.h"

namespace {

class DateTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::services().now = [] { return QDateTime(QDate(1999, 8, 12), QTime(15, 7, 5)); };
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    UiTest::TearDown();
  }
};

}  // namespace

TEST_F(DateTest, PartsComeFromTheClock) {
  const auto now = ui::Date::Now();
  EXPECT_EQ(std::vector<int>({now->Year(), now->Month(), now->Day(), now->Hour(), now->Minute(),
                              now->Second()}),
            std::vector<int>({1999, 8, 12, 15, 7, 5}));
}

TEST_F(DateTest, ShortDateAndLongTimeFollowTheLocaleWithSecondsAndNoTimeZone) {
  const struct {
    const char* locale;
    const char* shortDate;
    const char* longTime;
  } cases[] = {
      {"en_US", "8/12/99", "3:07:05\u202fPM"},
      {"de_DE", "12.08.99", "15:07:05"},
      {"en_GB", "12/08/1999", "15:07:05"},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(c.locale));
    const auto now = ui::Date::Now();
    // Some locales put a narrow no-break space before AM/PM; compare with plain blanks.
    EXPECT_EQ(recordmodel::Stamp::shortDate(now->moment()), QString(c.shortDate)) << c.locale;
    EXPECT_EQ(recordmodel::Stamp::longTime(now->moment()).replace(QChar(0x202f), ' '),
              QString(c.longTime).replace(QChar(0x202f), ' '))
        << c.locale;
  }
}
