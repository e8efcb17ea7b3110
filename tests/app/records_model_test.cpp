// The record operations on a real database file: pages saved as one record or as a chain
// and read back from the file, the keyword refusal, an insert the engine refuses, reading,
// removing, updating and the record number listing. The operations show nothing: their
// outcomes carry what the windows tell.
#include <QDir>
#include <QFile>
#include <QLocale>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/RecordTable.h"
#include "shell/AppGlobals.h"
#include "shell/ListingView.h"
#include "shell/Maker.h"
#include "shell/TimeStamp.h"
#include "support/Fixture.h"
#include "support/Records.h"
#include "ui/ListBox.h"

namespace {

class RecordModelTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    QLocale::setDefault(QLocale("de_DE"));
    ui::services().now = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)); };
    path = programPath("records.rdb");
    globals.currentDatabase = db::Database::Create(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(globals.currentDatabase);
    ASSERT_TRUE(recordmodel::createRecordTable(globals));
    ASSERT_TRUE(recordmodel::writeRecordOne(globals, shell::takeStamp(globals), shell::makerWebSite));
    globals.nextRecordNumber = 2;
    stamp = std::make_unique<recordmodel::Stamp>(shell::takeStamp(globals));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    UiTest::TearDown();
  }

  // The rows of the file, once the database has been let go.
  std::map<std::string, FileRow> rowsById() {
    // The cursor goes before the database it reads from. The map keeps one row per id, so its size
    // counts distinct numbers.
    globals.currentCursor.reset();
    globals.currentDatabase.reset();
    std::map<std::string, FileRow> rows;
    for (const FileRow& row : fileRows(path)) rows[row.id] = row;
    return rows;
  }

  // What follows the page text in a segment of a chain: the saved line, a line break, then the
  // note that links it to another segment.
  std::string tailOf(const QString& note) const {
    return (stamp->savedLine() + "\n" + note).toStdString();
  }

  shell::AppGlobals globals;
  QString path;
  std::unique_ptr<recordmodel::Stamp> stamp;
  ui::Window window{"list", {200, 200}, Qt::blue, ui::Frame::Document};
  ui::ListBox& list = *new ui::ListBox(window, {"idlist2", {0, 0, 100, 100}}, {.hasHeading = true});
};

}  // namespace

TEST_F(RecordModelTest, PagesAreSplitAsTheTableSaysAndReadBackFromTheFile) {
  const struct {
    int length;
    int32_t firstNumber;
    std::vector<int> shares;
  } cases[] = {
      {7500, 2, {7500}},
      {7501, 3, {7500, 1}},
      {15000, 5, {7500, 7500, 0}},
      {16000, 12, {7500, 7500, 1000}},
      {55000, 20, {7500, 7500, 7500, 7500, 7500, 7500, 7500, 2500}},
  };
  for (const auto& c : cases) {
    globals.nextRecordNumber = c.firstNumber;
    const QString page(c.length, 'x');
    EXPECT_EQ(recordmodel::planSave(globals, page, "keys", *stamp).value.chain, c.shares.size() > 1);
    ASSERT_TRUE(recordmodel::savePage(globals, page, "keys", *stamp));
    EXPECT_EQ(globals.nextRecordNumber, c.firstNumber + int(c.shares.size()));
    EXPECT_EQ(globals.pageText, QString(c.shares.back(), 'x'));
  }
  const auto rows = rowsById();
  EXPECT_EQ(rows.size(), 1u + 1 + 2 + 3 + 3 + 8);
  EXPECT_EQ(rows.at("2").text, std::string(7500, 'x') + stamp->savedLine().toStdString());
  for (const auto& c : cases) {
    if (c.shares.size() == 1) continue;
    const int n = int(c.shares.size()) - 1;
    for (int k = 0; k <= n; ++k) {
      const FileRow& row = rows.at(std::to_string(c.firstNumber + k));
      const QString note = k < n ? recordmodel::splitNote(k + 2, c.firstNumber + k + 1)
                                 : recordmodel::lastSegmentNote(c.firstNumber);
      EXPECT_EQ(row.text, std::string(c.shares[k], 'x') + tailOf(note)) << row.id;
      EXPECT_EQ(row.keywords, "keys");
      EXPECT_EQ(row.date, "09.03.24 14:05:06");
    }
  }
  EXPECT_EQ(rows.at("14").text,
            std::string(1000, 'x') +
                tailOf("This is the last record! The first segment is on record # 12"));
}

TEST_F(RecordModelTest, CarriageReturnsNeverReachTheTable) {
  ASSERT_TRUE(recordmodel::savePage(globals, "one\r\ntwo\r\n", "", *stamp));
  ASSERT_TRUE(recordmodel::savePage(globals, "\r\r\r\r", "", *stamp));
  EXPECT_EQ(globals.pageText, "");
  const auto rows = rowsById();
  EXPECT_EQ(rows.at("2").text, "one\ntwo\n" + stamp->savedLine().toStdString());
  EXPECT_EQ(rows.at("3").text, stamp->savedLine().toStdString());
}

TEST_F(RecordModelTest, APageOfWideCharactersIsStoredWhole) {
  QString page;
  for (int i = 0; i < 7500; ++i) page += QString::fromUcs4(U"\U0001F600");
  EXPECT_TRUE(recordmodel::planSave(globals, page, "wide", *stamp).value.chain);
  ASSERT_TRUE(recordmodel::savePage(globals, page, "wide", *stamp));
  const int32_t segments = globals.nextRecordNumber - 2;
  ASSERT_GE(segments, 4);
  const auto rows = rowsById();
  std::string stored;
  for (int32_t k = 0; k < segments; ++k) {
    const std::string& text = rows.at(std::to_string(2 + k)).text;
    stored += text.substr(0, text.find("\nSAVED: "));
  }
  EXPECT_EQ(stored, page.toStdString());
}

TEST_F(RecordModelTest, KeywordsTooLongAreRefusedBeforeAnythingIsWritten) {
  const recordmodel::Outcome refused = recordmodel::savePage(globals, "short page", QString(8200, 'k'), *stamp);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.reason(), "The keywords are too long to be stored with this page! "
                              "Please shorten them.");
  EXPECT_EQ(globals.nextRecordNumber, 2);
  EXPECT_EQ(rowsById().size(), 1u);
}

TEST_F(RecordModelTest, AnInsertTheEngineRefusesIsToldAndStoresNothing) {
  const recordmodel::Outcome refused = recordmodel::insertRecord(globals, {"7", QString(9000, 't'), "", stamp->text()});
  EXPECT_FALSE(refused);
  EXPECT_TRUE(refused.reason().startsWith("Record 7 could not be stored! ")) << refused.reason().toStdString();
  EXPECT_TRUE(recordmodel::insertRecord(globals, {"8", "fits", "", stamp->text()}));
  const auto rows = rowsById();
  EXPECT_EQ(rows.count("7"), 0u);
  EXPECT_EQ(rows.at("8").text, "fits");
}

TEST_F(RecordModelTest, ReadRemoveUpdateAndTheRecordNumberListing) {
  for (const char* page : {"two", "three", "four", "five"})
    ASSERT_TRUE(recordmodel::savePage(globals, page, "kw", *stamp));
  const recordmodel::RecordFields three = recordmodel::readRecord(globals, 3).value;
  EXPECT_EQ(three.id, "3");
  EXPECT_EQ(three.text, "three" + stamp->savedLine());
  EXPECT_EQ(three.keywords, "kw");
  EXPECT_EQ(globals.sqlText, "Select * from allpagestore where id =3");
  const recordmodel::RecordFields missing = recordmodel::readRecord(globals, 99).value;
  EXPECT_TRUE(missing.id.isEmpty() && missing.text.isEmpty() && missing.keywords.isEmpty());

  ASSERT_TRUE(recordmodel::removeRecord(globals, 5));
  ASSERT_TRUE(recordmodel::removeRecord(globals, 42));  // no such record: nothing changes
  ASSERT_TRUE(recordmodel::updateRecord(globals, 2, "two again\r\n", "new", *stamp));
  EXPECT_EQ(globals.pageText, "two again\n");
  const auto listing = recordmodel::listRecordNumbers(globals);
  ASSERT_TRUE(listing.outcome);
  shell::showListing(list, listing.value);
  QStringList rows;
  for (int row = 0; row < list.ListCount(); ++row) rows << list.Cell(row, 0);
  EXPECT_EQ(rows, QStringList({"id", "1", "3", "4", "2"}));  // the updated record comes last
  EXPECT_TRUE(list.CellBold(0, 0));
  EXPECT_FALSE(list.CellBold(1, 0));
  EXPECT_EQ(recordmodel::numericValue(list.Cell(0, 0)), 0);
  EXPECT_EQ(globals.currentCursor->eof(), true);  // closed by the listing

  ASSERT_TRUE(recordmodel::findNextRecordNumber(globals).outcome);
  EXPECT_EQ(globals.nextRecordNumber, 5);  // the deleted highest number comes back
  const auto stored = rowsById();
  EXPECT_EQ(stored.count("5"), 0u);
  EXPECT_EQ(stored.at("2").text, "two again\n" + stamp->updatedLine().toStdString());
  EXPECT_EQ(stored.at("2").keywords, "new");
}
