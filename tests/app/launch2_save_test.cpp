// "Save Record!": a page stored as one record or as a chain of segments under new numbers,
// shown again with the list rebuilt; an empty page refused; a page that cannot be stored kept
// on screen.
#include "recordmodel/Segments.h"
#include "recordmodel/Stamp.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

// Clicks "Save Record!" on a window opened over eleven records and checks the outcome in the rows
// of the database file, in the next record number and in what the window shows afterwards. The
// expected stamp line is built from the fixture's clock, so it can be compared exactly or used to
// find where the page's own text ends.
const QString splitMessage = "This page is too large it will now be split into several records!";

class SaveTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (!HasFatalFailure()) openWindow(numberedRows(11));
  }
  std::string savedLine() const {
    return recordmodel::Stamp(clock).savedLine().toStdString();
  }
};

// A page of length characters whose every character tells its position a little.
QString pageOf(int length) {
  QString page;
  // The letter changes every 7,500 characters: 7,501 characters are 7,500 times "a" and one "b".
  // Segments stored in the wrong order would therefore not join up to the same page.
  for (int i = 0; i < length; ++i) page += QChar('a' + (i / 7500) % 26);
  return page;
}

struct SizeClass {
  int length;
  int records;
};

}  // namespace

TEST_F(SaveTest, EachSizeClassOfTheSplitTable) {
  // Up to 7,500 characters the page stays whole. Beyond that the count is length / 7500 + 1 in
  // whole numbers: 7,501 gives 2, 55,000 gives 8, and the exact multiple 15,000 gives 3.
  const SizeClass classes[] = {{1, 1}, {7500, 1}, {7501, 2}, {15000, 3}, {16000, 3}, {55000, 8}};
  // Runs on through the classes: 12, 13, 14, 16, 19, 22 and finally 30.
  int next = 12;
  for (const SizeClass& size : classes) {
    SCOPED_TRACE(size.length);
    messages.clear();
    // Rows of earlier classes stay in the file; only those from this index on belong to the
    // current save.
    const size_t rowsBefore = rowsNow().size();
    setPage(pageOf(size.length));
    field("urlfield").SetText("size class");
    click("savrec");

    const std::vector<FileRow> rows = rowsNow();
    ASSERT_EQ(rows.size(), rowsBefore + size.records);
    EXPECT_EQ(messages, size.records > 1 ? QStringList{splitMessage} : QStringList{});
    std::string stored;
    for (size_t k = rowsBefore; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].id, std::to_string(next + int(k - rowsBefore)));
      EXPECT_EQ(rows[k].keywords, "size class");
      // Cuts off the stamp line and whatever follows it, leaving the page's own part of the
      // segment.
      stored += rows[k].text.substr(0, rows[k].text.find(savedLine()));
    }
    EXPECT_EQ(stored, pageOf(size.length).toStdString());  // the whole page, in order
    if (size.records == 1) {
      EXPECT_EQ(rows.back().text, pageOf(size.length).toStdString() + savedLine());
    }
    next += size.records;
    EXPECT_EQ(app->globals().nextRecordNumber, next);
    // The window shows the record written last, and lists it last.
    EXPECT_EQ(field("idfield").Text(), QString::number(next - 1));
    EXPECT_EQ(pageText().toStdString(), rows.back().text);
    EXPECT_EQ(field("urlfield").Text(), "size class");
    EXPECT_EQ(listed(list("idlist2")).last(), QString::number(next - 1));
    EXPECT_TRUE(isEnabled("delrec"));
  }
}

TEST_F(SaveTest, EmptyPageIsRefusedAndTheRecordBelowTheNextNumberShown) {
  click("savrec");
  EXPECT_EQ(messages, QStringList{"You may not save an empty record!"});
  EXPECT_EQ(rowsNow().size(), 11u);
  EXPECT_EQ(app->globals().nextRecordNumber, 12);
  // Nothing was shown before, and 12 is the next number, so record 11 appears.
  EXPECT_EQ(field("idfield").Text(), "11");
  EXPECT_EQ(pageText(), "record 11");
  EXPECT_EQ(field("urlfield").Text(), "keys 11");
  EXPECT_TRUE(isEnabled("delrec"));
}

TEST_F(SaveTest, SavingTheSamePageTwiceStoresItsStampLineAgain) {
  setPage("line one\r\nline two");
  field("urlfield").SetText("");
  click("savrec");
  // The first save put the stored text back on the page, stamp line included, so this one adds a
  // second stamp.
  click("savrec");
  const std::vector<FileRow> rows = rowsNow();
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[11].id, "12");
  // The page's CR LF is stored as a single LF.
  EXPECT_EQ(rows[11].text, "line one\nline two" + savedLine());
  EXPECT_EQ(rows[11].keywords, "");
  EXPECT_EQ(rows[12].id, "13");
  EXPECT_EQ(rows[12].text, "line one\nline two" + savedLine() + savedLine());
  EXPECT_EQ(field("idfield").Text(), "13");
  // The header and eleven records fill rows 0 to 11.
  EXPECT_EQ(listed(list("idlist2")).mid(12), QStringList({"12", "13"}));
}

TEST_F(SaveTest, PageThatCannotBeStoredStaysOnScreenWithItsKeywordsAndNumber) {
  click("savrec");  // shows record 11
  messages.clear();
  setPage("a page worth keeping");
  const QString keywords(8200, QChar('k'));  // no row can hold them
  field("urlfield").SetText(keywords);
  click("savrec");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().contains("too long")) << messages.first().toStdString();
  EXPECT_EQ(rowsNow().size(), 11u);
  EXPECT_EQ(pageText(), "a page worth keeping");
  EXPECT_EQ(field("urlfield").Text(), keywords);
  EXPECT_EQ(field("idfield").Text(), "11");
  // A save that fails uses up no number.
  EXPECT_EQ(app->globals().nextRecordNumber, 12);
}
