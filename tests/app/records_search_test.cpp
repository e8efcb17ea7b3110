// The one-pass search against the search as its steps read: one SELECT per listed record
// number, fields read after MoveNext sequences. Both must give the same hits, rows and
// extracts, also where record numbers repeat (the cursor then walks the repeated rows and
// comes back after its end) and where the header row's number 0 is stored.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "db/Database.h"
#include "recordmodel/Characters.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"
#include "recordmodel/Search.h"
#include "recordmodel/StoredText.h"

namespace {

using recordmodel::SearchColumn;
using recordmodel::SearchHit;

const QString grin = QString::fromUcs4(U"\U0001F600");           // outside the basic plane
const QString deseretUpper = QString::fromUcs4(U"\U00010400");   // has a lower-case form
const QString deseretLower = QString::fromUcs4(U"\U00010428");

struct Row {
  QString id;
  QString text;
  QString keys;
  QString date;
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    database = db::Database::Create(folder.filePath("search.rdb").toStdString());
    ASSERT_TRUE(database);
    database->SQLExecute(recordmodel::createTableStatement);
    ASSERT_FALSE(database->Error());
  }

  void insert(const std::vector<Row>& rows) {
    std::vector<std::array<std::string, 4>> bytes;
    for (const Row& row : rows)
      bytes.push_back({row.id.toStdString(), row.text.toStdString(), row.keys.toStdString(), row.date.toStdString()});
    insertBytes(bytes);
  }

  // Rows given as the bytes of id, TEXT, URL and DATE, which need not be valid UTF-8.
  void insertBytes(const std::vector<std::array<std::string, 4>>& rows) {
    for (const auto& row : rows) {
      db::DatabaseRecord record;
      record.Column("id", row[0]);
      record.Column("TEXT", row[1]);
      record.Column("URL", row[2]);
      record.Column("DATE", row[3]);
      database->InsertRecord("allpagestore", record);
      ASSERT_FALSE(database->Error()) << database->ErrorMessage();
    }
    database->Commit();
  }

  // The record number list as the listing fills it: the header row "id", then every id the
  // listing statement gives; each row stands for its numeric value.
  std::vector<int32_t> listedNumbers() {
    std::vector<int32_t> numbers{recordmodel::truncated(recordmodel::numericValue("id"))};
    auto cursor = database->SQLSelect(recordmodel::allRecordNumbersStatement);
    for (; cursor && !cursor->eof(); cursor->MoveNext())
      numbers.push_back(recordmodel::truncated(
          recordmodel::numericValue(QString::fromStdString(cursor->Field("id")->StringValue()))));
    return numbers;
  }

  // The search step by step: a SELECT per list row, four moves for the hit test, and a fresh
  // SELECT read after zero, two, four and six moves for the cells.
  std::vector<SearchHit> searchByRow(const std::vector<int32_t>& numbers, const QString& words,
                                     SearchColumn column) {
    const recordmodel::CaseFreeFinder finder(words);
    const auto moveAndRead = [](db::DatabaseCursor* cursor, int moves, const char* name) {
      if (cursor == nullptr) return QString();
      for (int i = 0; i < moves; ++i) cursor->MoveNext();
      return recordmodel::storedText(cursor->Field(name)->StringValue());  // as the window reads it
    };
    const char* searched = column == SearchColumn::Text ? "TEXT" : "URL";
    std::vector<SearchHit> hits;
    for (int index = 0; index < int(numbers.size()); ++index) {
      const std::string statement = recordmodel::recordStatement(numbers[index]).toStdString();
      auto cursor = database->SQLSelect(statement);
      if (finder.positionIn(moveAndRead(cursor.get(), 4, searched)) == 0) continue;
      cursor = database->SQLSelect(statement);
      const QString date = moveAndRead(cursor.get(), 0, "DATE");
      const QString id = moveAndRead(cursor.get(), 2, "id");
      const QString text = moveAndRead(cursor.get(), 2, "TEXT");
      const QString keys = moveAndRead(cursor.get(), 2, "URL");
      SearchHit hit{index, recordmodel::firstCharacters(date, 15), id, {}, {}};
      if (column == SearchColumn::Text) {
        hit.textExtract = recordmodel::charactersFrom(text, finder.positionIn(text), 30);
        hit.keyExtract = recordmodel::firstCharacters(keys, 15);
      } else {
        hit.textExtract = recordmodel::firstCharacters(text, 30);
        hit.keyExtract = recordmodel::charactersFrom(keys, finder.positionIn(keys), 15);
      }
      hits.push_back(hit);
    }
    return hits;
  }

  void expectSameHits(const QString& words, SearchColumn column) {
    SCOPED_TRACE(words.toStdString() + (column == SearchColumn::Text ? " in text" : " in keys"));
    const std::vector<int32_t> numbers = listedNumbers();
    EXPECT_EQ(recordmodel::findRecords(*database, numbers, words, column).value,
              searchByRow(numbers, words, column));
  }

  QTemporaryDir folder;
  std::shared_ptr<db::Database> database;
};

}  // namespace

namespace recordmodel {

void PrintTo(const SearchHit& hit, std::ostream* out) {
  *out << "{" << hit.listIndex << ", " << hit.date.toStdString() << ", " << hit.id.toStdString()
       << ", \"" << hit.textExtract.toStdString() << "\", \"" << hit.keyExtract.toStdString()
       << "\"}";
}

}  // namespace recordmodel

TEST(CaseFreeFinder, MatchesCharacterByCharacterIgnoringCase) {
  const struct {
    QString words;
    QString text;
    qsizetype position;
  } cases[] = {
      {"apple", "An APPLE a day", 4},
      {"Red Apple", "a red apple", 3},
      {"red apple", "red  apple", 0},  // as one piece, blank included
      {"cat", "concatenate", 4},
      {"", "anything", 0},
      {"x", "", 0},
      {"ss", "stra\u00dfe", 0},                      // ß upper-cases to itself, never to SS
      {"\u03c3", "\u039f\u03c2", 2},                 // final sigma and sigma share Σ
      {"apple", grin + grin + "apple", 3},           // positions count characters
      {deseretLower + "x", "a" + deseretUpper + "X", 2},
      {"I", "\u0131", 1},                            // dotless i upper-cases to I
      {"abc", "ab", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recordmodel::CaseFreeFinder(c.words).positionIn(c.text), c.position)
        << c.words.toStdString() << " in " << c.text.toStdString();
}

// The words are found in stored bytes exactly where they are found in the text the bytes are
// read as, each byte that is not part of valid UTF-8 the character of its number: "\u00a9"
// is found in a stray 0xA9 but never in the 0xA9 that ends an "\u00e9".
TEST(CaseFreeFinder, FindsInBytesWhatItFindsInTheirText) {
  const std::vector<std::string> pieces = {
      "a", "p", "P", "l", "e", "E", " ", "\n", "apple", "APPLE", "\xc3\xa9", "\xc3\x89",  // é É
      "\xc4\xb1", "I", "i",                        // dotless i upper-cases to I
      "\xc3\x9f",                                  // ß
      "\xf0\x90\x90\xa8", "\xf0\x90\x90\x80",     // Deseret lower and upper
      "\xef\xbf\xbd",                              // U+FFFD itself
      "\xef\xbb\xbf",                              // a byte order mark, a character at the start too
      "\xc3", "\xa9", "\xe2\x82", "\xf0\x9f\x98", "\xff", "\xc0\xaf", "\xed\xa0\x80",
      "\xf4\x90\x80\x80", "\xe0\x80\xaf",          // cut, stray, overlong, surrogate, too high
  };
  const std::vector<QString> words = {
      "apple", "APPLE", "pl", "e", "\u00e9", "\u00c9e", "I", "ii", "\u00df", deseretLower,
      deseretUpper + "a", QString(QChar::ReplacementCharacter), "a" + QString(QChar::ReplacementCharacter),
      "p" + QString(QChar::ReplacementCharacter) + "l", "x", "/", "e/", QString(QChar(0xD800)),
      QString(QChar(0xDBFF)) + "a", "\u00a9", "\u00c3", "\u00e3\u00a9", "\u00ff", "\u00c0/", "a\u00e9",
      "\u0080", "\u00ed\u00a0", "\ufeffa"};
  uint32_t state = 12345;
  const auto nextRandom = [&state] { return state = state * 1103515245u + 12345u; };
  for (int trial = 0; trial < 4000; ++trial) {
    std::string bytes;
    for (int n = int(nextRandom() >> 16) % 24; n > 0; --n) bytes += pieces[(nextRandom() >> 16) % pieces.size()];
    const QString text = recordmodel::storedText(bytes);
    for (const QString& word : words) {
      const recordmodel::CaseFreeFinder finder(word);
      ASSERT_EQ(finder.occursIn(bytes), finder.positionIn(text) > 0)
          << word.toStdString() << " in " << QByteArray::fromStdString(bytes).toHex().toStdString();
    }
  }
}

TEST(CaseFreeFinder, ExtractsCountCharacters) {
  const QString text = "ab" + grin + "cdef";
  EXPECT_EQ(recordmodel::firstCharacters(text, 3), "ab" + grin);
  EXPECT_EQ(recordmodel::charactersFrom(text, 3, 2), grin + "c");
  EXPECT_EQ(recordmodel::charactersFrom(text, 6, 30), "ef");
  EXPECT_EQ(recordmodel::charactersFrom(text, 8, 30), "");
  EXPECT_EQ(recordmodel::charactersFrom(text, 0, 2), "ab");  // a start below 1 counts as 1
}

TEST_F(SearchTest, FindsWhatTheSearchRecordByRecordFinds) {
  const QString date = "8/1/24 2:03:04 AM";
  insert({
      {"1", "Welcome to Clipnest!", "https://clipnest.example.org/", date},
      {"2", "An APPLE a day keeps the doctor away, says everyone", "fruit, Apple", date},
      {"3", "concatenate", "cat", date},
      {"4", "ends with the words red apple", "", date},
      {"5", grin + grin + " Apple in a line of text that goes on", "Keys " + grin + " apple", date},
      // Number 6 is held by two rows, 7 by three, 8 by seven, 9 by eight: the moves then land
      // on other rows than the first, or at the end.
      {"6", "first six apple", "six-a apple", "6a " + date},
      {"6", "second six apple", "six-b", "6b " + date},
      {"7", "seven-a", "seven-a apple", "7a"},
      {"7", "seven-b apple", "seven-b apple", "7b"},
      {"7", "seven-c", "seven-c", "7c"},
      {"0", "the header row's number apple", "zero apple", "0"},
      {"05", "not listed as 5 apple", "", "x"},
      {"A", "a letter listed as 0 apple", "", "x"},
  });
  for (int k = 0; k < 7; ++k)
    insert({{"8", QStringLiteral("eight-%1 apple").arg(k), QStringLiteral("eight-%1 apple").arg(k),
             QStringLiteral("8%1").arg(k)}});
  for (int k = 0; k < 8; ++k)
    insert({{"9", QStringLiteral("nine-%1 %2").arg(k).arg(k == 4 ? "apple" : ""),
             QStringLiteral("nine-%1 apple").arg(k), QStringLiteral("9%1").arg(k)}});
  // "second", "seven-b", "eight-3", "nine-4": the words occur only in a later row of a number,
  // whose earlier rows give the date or the key extract.
  for (const QString& words : {QString("apple"), QString("APPLE"), QString("cat"),
                               QString("red apple"), QString("six"), QString(""),
                               QString("nothing at all"), grin + " apple", QString("e"),
                               QString("second"), QString("seven-b"), QString("eight-3"),
                               QString("nine-4"), QString("six-b")}) {
    expectSameHits(words, SearchColumn::Text);
    expectSameHits(words, SearchColumn::Keys);
  }
}

// A table of some hundred pages is read by several threads at once; numbers held by rows far
// apart (in different parts of the scan), and hits whose words occur only in a later row of
// their number, still give the hits of the record-by-record steps, in list order.
TEST_F(SearchTest, ReadByTheScansThreadsItFindsTheSame) {
  std::vector<Row> rows;
  for (int n = 1; n <= 420; ++n) {
    const QString page = QString(2400 + n % 13, QChar(u'a' + n % 26)) + (n % 9 == 0 ? " Apple" : "");
    const QString id = QString::number(n > 400 ? n - 380 : n);  // 21..40 are held twice
    rows.push_back({id, (n == 410 ? "late apple " : "") + page, n % 4 ? "key apple" : "keys", "1/" + QString::number(n)});
  }
  insert(rows);
  for (const QString& words : {QString("apple"), QString("late"), QString("key a")}) {
    expectSameHits(words, SearchColumn::Text);
    expectSameHits(words, SearchColumn::Keys);
  }
}

// Texts written by other programs need not be UTF-8: the search reads them as the record
// window shows them, every byte that is not part of valid UTF-8 the character of its number.
TEST_F(SearchTest, ReadsTextsThatAreNotUtf8AsTheWindowShowsThem) {
  insertBytes({{"1", "caf\xe9 apple", "\xff\xfe keys apple", "1/1/24 \xe9"},
               {"2", "\xc3" "apple \xe2\x82 and more apple", "k\xc3", "2/2/24"},
               {"3", "\xed\xa0\x80\xef\xbf\xbd in the text", "\xef\xbf\xbd", "3/3/24"},
               {"4", std::string(40, '\x80') + "apple", "apple", "\xf0\x9f\x98"}});
  for (const QString& words : {QString("apple"), QString("e apple"), QString(QChar::ReplacementCharacter),
                               QString(QChar::ReplacementCharacter) + "apple", QString("caf"),
                               QString("caf\u00c9"), QString("\u00ff\u00fe"), QString("\u0080apple"),
                               QString("\u00c3apple")}) {
    expectSameHits(words, SearchColumn::Text);
    expectSameHits(words, SearchColumn::Keys);
  }
  EXPECT_EQ(recordmodel::findRecords(*database, listedNumbers(), "CAF\u00c9", SearchColumn::Text).value,
            (std::vector<SearchHit>{{1, "1/1/24 \u00e9", "1", "caf\u00e9 apple", "\u00ff\u00fe keys apple"}}));
}

TEST_F(SearchTest, HitsListTheirRowsDatesNumbersAndExtracts) {
  const QString date = "12/31/2024 11:59:59 PM";
  insert({{"1", "Welcome", "https://clipnest.example.org/", date},
          {"2", "An APPLE a day keeps the doctor away", "fruit", date},
          {"3", "no fruit here", "apple pie recipes for the winter", date},
          {"4", "the words begin at the 6th: red apples", "", date}});
  const std::vector<int32_t> numbers = listedNumbers();
  EXPECT_EQ(recordmodel::findRecords(*database, numbers, "apple", SearchColumn::Text).value,
            (std::vector<SearchHit>{
                {2, "12/31/2024 11:5", "2", "APPLE a day keeps the doctor a", "fruit"},
                {4, "12/31/2024 11:5", "4", "apples", ""}}));
  EXPECT_EQ(recordmodel::findRecords(*database, numbers, "APPLE", SearchColumn::Keys).value,
            (std::vector<SearchHit>{{3, "12/31/2024 11:5", "3", "no fruit here",
                                     "apple pie recip"}}));
  EXPECT_TRUE(recordmodel::findRecords(*database, numbers, "", SearchColumn::Text).value.empty());
}
