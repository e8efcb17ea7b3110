// The record model's pure parts: numeric values of texts, characters, stamps, and how a page
// becomes one record or a chain of segments that each fit in a row.
#include <QLocale>
#include <gtest/gtest.h>

#include "db/Database.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/Segments.h"
#include "recordmodel/Stamp.h"

namespace {

using recordmodel::PageRecord;

// Its length is 2 in QString units, 1 in characters and 4 in UTF-8 bytes, so a test that uses it
// shows which of the three a function counts.
const QString fourByte = QString::fromUcs4(U"\U0001F600");  // one character, two UTF-16 units

recordmodel::Stamp fixedStamp() {
  QLocale::setDefault(QLocale("de_DE"));
  const recordmodel::Stamp stamp(QDateTime(QDate(1999, 8, 12), QTime(15, 7, 5)));
  QLocale::setDefault(QLocale::system());
  return stamp;
}

// The page shares of a chain, joined: what the chain keeps of the page.
QString joined(const std::vector<PageRecord>& chain) {
  QString all;
  for (const PageRecord& segment : chain) all += segment.pageText;
  return all;
}

}  // namespace

TEST(RecordNumbers, NumericValueReadsTheLeadingDecimalNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"12", 12},     {"id", 0},    {"", 0},       {"  17abc", 17}, {"-3", -3},
               {"+4", 4},      {"12.75", 12.75}, {"\t9", 9}, {"- 5", 0},      {"1e3", 1},
               {"007", 7},     {".5", 0.5},  {"12\xc3\xa9", 12}, {"\xef\xbc\x91", 0},  // 12é, a full-width 1
               {"3\xff""4", 3},  {"\xc0\xb1", 0}};  // a byte that is no character, an overlong "1"
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(recordmodel::numericValue(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_DOUBLE_EQ(recordmodel::numericValueOfUtf8(c.text), c.value) << c.text;  // read from the bytes alike
  }
}

TEST(RecordNumbers, TruncationHoldsTheIntegerRange) {
  EXPECT_EQ(recordmodel::truncated(13.9), 13);
  EXPECT_EQ(recordmodel::truncated(-2.5), -2);
  EXPECT_EQ(recordmodel::truncated(recordmodel::numericValue("99999999999") + 1), INT32_MAX);
  EXPECT_EQ(recordmodel::truncated(-1e12), INT32_MIN);
  EXPECT_EQ(recordmodel::decimalText(12), "12");
}

TEST(RecordNumbers, CharactersAreCodePoints) {
  EXPECT_EQ(recordmodel::characterCount(fourByte + "ab" + fourByte), 4);
  EXPECT_EQ(recordmodel::characterCount("a\r\nb"), 4);  // carriage returns count
  const QString text = "a" + fourByte + "b";
  EXPECT_EQ(recordmodel::advanceCharacters(text, 1, 1), 3);
  EXPECT_EQ(recordmodel::advanceCharacters(text, 0, 10), text.size());
}

TEST(RecordStamp, TextAndLinesComeFromOneMoment) {
  const recordmodel::Stamp stamp = fixedStamp();
  EXPECT_EQ(stamp.text(), "12.08.99 15:07:05");
  EXPECT_EQ(stamp.savedLine(), "\nSAVED: 12.08.99 15:07:05");
  EXPECT_EQ(stamp.updatedLine(), "\nUPDATED: 12.08.99 15:07:05");
}

TEST(RecordSegments, APageUpToAFullSegmentIsOneRecordWithoutCarriageReturns) {
  const recordmodel::Stamp stamp = fixedStamp();
  const auto full = recordmodel::singleRecord(QString(7500, 'x'), 2, "key", stamp,
                                          recordmodel::StampWord::Saved);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->row.id, "2");
  EXPECT_EQ(full->row.text, QString(7500, 'x') + stamp.savedLine());
  EXPECT_EQ(full->row.keywords, "key");
  EXPECT_EQ(full->row.date, stamp.text());
  EXPECT_FALSE(recordmodel::singleRecord(QString(7501, 'x'), 2, "", stamp, recordmodel::StampWord::Saved));

  const auto lines = recordmodel::singleRecord("one\r\ntwo\r\n", 3, "", stamp,
                                           recordmodel::StampWord::Updated);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->pageText, "one\ntwo\n");
  EXPECT_EQ(lines->row.text, "one\ntwo\n" + stamp.updatedLine());
  const auto returns = recordmodel::singleRecord("\r\r\r", 4, "", stamp, recordmodel::StampWord::Saved);
  ASSERT_TRUE(returns);
  EXPECT_EQ(returns->row.text, stamp.savedLine());
}

TEST(RecordSegments, SingleBytePagesAreCutEvery7500Characters) {
  const recordmodel::Stamp stamp = fixedStamp();
  const struct {
    int length;
    std::vector<int> shares;
  } cases[] = {
      {7501, {7500, 1}},
      {15000, {7500, 7500, 0}},
      {16000, {7500, 7500, 1000}},
      {55000, {7500, 7500, 7500, 7500, 7500, 7500, 7500, 2500}},
  };
  for (const auto& c : cases) {
    QString page;
    for (int i = 0; i < c.length; ++i) page += QChar('a' + i % 26);
    const auto chain = recordmodel::splitPage(page, 12, "some keywords", stamp);
    std::vector<int> shares;
    for (const PageRecord& segment : chain) shares.push_back(segment.pageText.size());
    EXPECT_EQ(shares, c.shares) << c.length;
    EXPECT_EQ(joined(chain), page) << c.length;
  }
}

TEST(RecordSegments, NotesPointForwardAndTheLastBackToTheFirst) {
  const recordmodel::Stamp stamp = fixedStamp();
  const auto chain = recordmodel::splitPage(QString(16000, 'q'), 12, "k", stamp);
  ASSERT_EQ(chain.size(), 3u);
  const QString tail = stamp.savedLine() + "\n";
  EXPECT_EQ(chain[0].row.id, "12");
  EXPECT_EQ(chain[0].row.text,
            QString(7500, 'q') + tail + "This record has been split segment 2 is on record # 13");
  EXPECT_EQ(chain[1].row.text,
            QString(7500, 'q') + tail + "This record has been split segment 3 is on record # 14");
  EXPECT_EQ(chain[2].row.id, "14");
  EXPECT_EQ(chain[2].row.text, QString(1000, 'q') + tail +
                                   "This is the last record! The first segment is on record # 12");
  for (const PageRecord& segment : chain) {
    EXPECT_EQ(segment.row.keywords, "k");
    EXPECT_EQ(segment.row.date, stamp.text());
  }
  // The exact multiple ends with a segment of only its stamp line and the last note.
  const auto exact = recordmodel::splitPage(QString(15000, 'q'), 5, "", stamp);
  ASSERT_EQ(exact.size(), 3u);
  EXPECT_EQ(exact[2].row.text,
            tail + "This is the last record! The first segment is on record # 5");
}

TEST(RecordSegments, CarriageReturnsCountWhenCuttingAndAreNotStored) {
  const recordmodel::Stamp stamp = fixedStamp();
  QString page;
  while (page.size() < 8000) page += "line\r\n";  // 8,000 characters, 1,334 lines
  const auto chain = recordmodel::splitPage(page, 2, "", stamp);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].pageText, recordmodel::withoutCarriageReturns(page.left(7500)));
  EXPECT_EQ(joined(chain), recordmodel::withoutCarriageReturns(page));
}

TEST(RecordSegments, WideCharactersAreCutToFitARowAndNeverHalved) {
  const recordmodel::Stamp stamp = fixedStamp();
  QString page;
  for (int i = 0; i < 7500; ++i) page += fourByte;  // 7,500 characters, 30,000 bytes
  EXPECT_FALSE(recordmodel::singleRecord(page, 2, "", stamp, recordmodel::StampWord::Saved));
  const auto chain = recordmodel::splitPage(page, 2, "wide", stamp);
  ASSERT_GE(chain.size(), 4u);
  for (const PageRecord& segment : chain) {
    EXPECT_LE(recordmodel::rowBytes(segment.row), int(db::maxRowBytes()));
    EXPECT_EQ(segment.pageText.size() % 2, 0);  // whole surrogate pairs only
  }
  EXPECT_EQ(joined(chain), page);
  // The chain is as short as the row size allows: all but the last segment are full rows.
  EXPECT_GT(recordmodel::rowBytes(chain[0].row), int(db::maxRowBytes()) - 4);
}

TEST(RecordSegments, LongKeywordsShortenSegmentsOrAreRefused) {
  const recordmodel::Stamp stamp = fixedStamp();
  const QString page(7400, 'p');
  const QString longKeywords(1000, 'k');
  EXPECT_FALSE(recordmodel::singleRecord(page, 2, longKeywords, stamp, recordmodel::StampWord::Saved));
  const auto chain = recordmodel::splitPage(page, 2, longKeywords, stamp);
  ASSERT_EQ(chain.size(), 2u);
  for (const PageRecord& segment : chain)
    EXPECT_LE(recordmodel::rowBytes(segment.row), int(db::maxRowBytes()));
  EXPECT_EQ(joined(chain), page);

  EXPECT_TRUE(recordmodel::splitPage(page, 2, QString(8100, 'k'), stamp).empty());
  EXPECT_TRUE(recordmodel::splitPage("", 2, QString(8200, 'k'), stamp).empty());
}
