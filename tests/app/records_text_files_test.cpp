// A loaded text as "Load File!" puts it into the page: line feeds, and at most a page.
#include <gtest/gtest.h>

#include "recordmodel/TextFiles.h"

TEST(TextFiles, ALoadedTextGetsLineFeedsAndAtMostAPage) {
  const records::Result<QString> page = records::loadedPage("one\r\ntwo\rthree");
  EXPECT_TRUE(page.outcome);
  EXPECT_EQ(page.value, "one\n\ntwo\nthree");
  EXPECT_TRUE(records::loadedPage(QString(55000, 'x')).outcome);
  EXPECT_EQ(records::loadedPage(QString(55001, 'x')).outcome.reason(),
            "The incoming text will make the length of the current page too long! Please edit "
            "the incoming text and try again!");
}
