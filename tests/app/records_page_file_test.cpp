// Text files as the page reads them: UTF-8 when valid, else Windows-1252; a byte limit; no
// file for what is not a regular file; the 55,000-character limit and line feeds of a load.
#include <QDir>
#include <QTemporaryDir>

#include "recordmodel/PageFile.h"
#include "support/Fixture.h"
#include "support/Folders.h"

TEST(PageFile, TextFilesReadAsUtf8OrWindows1252) {
  QTemporaryDir folder;
  const auto path = [&](const char* name) { return QDir(folder.path()).filePath(name); };
  writeFile(path("utf8.txt"), "gr\xc3\xbc\xc3\x9f\r\nline");
  writeFile(path("old.txt"), "\x93quoted\x94 caf\xe9");
  EXPECT_EQ(records::readTextFile(path("utf8.txt")), QString::fromUtf8("gr\xc3\xbc\xc3\x9f\r\nline"));
  EXPECT_EQ(records::readTextFile(path("old.txt")),
            QString::fromUtf8("\xe2\x80\x9cquoted\xe2\x80\x9d caf\xc3\xa9"));
  EXPECT_EQ(records::readTextFile(path("old.txt"), 7), QString::fromUtf8("\xe2\x80\x9cquoted"));
  EXPECT_EQ(records::readTextFile(path("missing.txt")), std::nullopt);
  EXPECT_EQ(records::readTextFile(folder.path()), std::nullopt);  // a folder is no text file
}

TEST(PageFile, ALoadedTextGetsLineFeedsAndAtMostAPage) {
  const records::Result<QString> page = records::loadedPage("one\r\ntwo\rthree");
  EXPECT_TRUE(page.outcome);
  EXPECT_EQ(page.value, "one\n\ntwo\nthree");
  EXPECT_TRUE(records::loadedPage(QString(55000, 'x')).outcome);
  EXPECT_EQ(records::loadedPage(QString(55001, 'x')).outcome.reason(),
            "The incoming text will make the length of the current page too long! Please edit "
            "the incoming text and try again!");
}
