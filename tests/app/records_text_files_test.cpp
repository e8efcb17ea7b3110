// A loaded text as "Load File!" puts it into the page: line feeds, and at most a page.
#include <gtest/gtest.h>

#include "recordmodel/TextFiles.h"

TEST(TextFiles, ALoadedTextGetsLineFeedsAndAtMostAPage) {
  const recordmodel::Result<QString> page = recordmodel::loadedPage("one\r\ntwo\rthree");
  EXPECT_TRUE(page.outcome);
  EXPECT_EQ(page.value, "one\n\ntwo\nthree");
  EXPECT_TRUE(recordmodel::loadedPage(QString(55000, 'x')).outcome);
  EXPECT_EQ(recordmodel::loadedPage(QString(55001, 'x')).outcome.reason(),
            "The incoming text will make the length of the current page too long! Please edit "
            "the incoming text and try again!");
}
