// Joining chains of segments back into the pages they were cut from: whole chains (made by the
// real splitting) give back the page, stamp lines and notes removed, with their numbers; a
// chain that lost a segment, or one whose segment was updated or replaced, leaves every segment
// that remains as a page of its own, marked, none dropped.
#include <QDateTime>
#include <gtest/gtest.h>

#include "recordmodel/Chains.h"
#include "recordmodel/Numbers.h"
#include "recordmodel/RecordTable.h"
#include "recordmodel/Segments.h"
#include "recordmodel/Stamp.h"

namespace {

using recordmodel::RecordRow;

const recordmodel::Stamp stamp(QDateTime(QDate(2024, 12, 26), QTime(9, 30, 5)));

// A page of `length` characters with carriage-return line ends here and there.
QString pageOf(int length) {
  QString page;
  for (int i = 0; page.size() < length; ++i) page += (i % 90 == 89) ? QStringLiteral("\r\n") : QString(QChar('a' + i % 26));
  return page.left(length);
}

std::vector<RecordRow> chainRows(const QString& page, int32_t first) {
  std::vector<RecordRow> rows;
  for (const recordmodel::PageRecord& segment : recordmodel::splitPage(page, first, "keys", stamp)) rows.push_back(segment.row);
  return rows;
}

std::vector<QString> ids(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST(RecordChains, WholeChainsAreJoinedIntoThePageAsSaved) {
  const QString long1 = pageOf(16000), exact = pageOf(15000);
  std::vector<RecordRow> rows = chainRows(long1, 12);
  std::vector<RecordRow> second = chainRows(exact, 20);  // its last segment holds no page text
  rows.insert(rows.begin(), second.begin(), second.end());
  rows.push_back({"1", recordmodel::welcomeText, "https://example.org/", stamp.text()});
  rows.push_back({"5", "short\npage" + stamp.savedLine(), "k", stamp.text()});
  rows.push_back({"6", "older" + stamp.savedLine() + stamp.updatedLine(), "k", stamp.text()});
  const auto pages = recordmodel::pagesOf(rows);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[0].ids, ids({"1"}));
  EXPECT_EQ(pages[0].text, recordmodel::welcomeText);
  EXPECT_EQ(pages[1].text, "short\npage");
  EXPECT_EQ(pages[2].text, "older" + stamp.savedLine());  // only the stamp line of its last save goes
  EXPECT_EQ(pages[3].ids, ids({"12", "13", "14"}));
  EXPECT_EQ(pages[3].text, recordmodel::withoutCarriageReturns(long1));
  EXPECT_EQ(pages[3].keywords, "keys");
  EXPECT_EQ(pages[3].date, stamp.text());
  EXPECT_EQ(pages[4].ids, ids({"20", "21", "22"}));
  EXPECT_EQ(pages[4].text, recordmodel::withoutCarriageReturns(exact));
  for (const auto& page : pages) EXPECT_FALSE(page.isBroken());
}

TEST(RecordChains, BrokenChainsLeaveEverySegmentMarked) {
  const QString page = pageOf(30000);  // segments 30 to 34
  const std::vector<RecordRow> whole = chainRows(page, 30);
  ASSERT_EQ(whole.size(), 5u);
  auto without = [&](size_t gone) {
    std::vector<RecordRow> rows = whole;
    rows.erase(rows.begin() + gone);
    return rows;
  };
  std::vector<RecordRow> updated = whole;  // segment 32 updated: it lost its note's place at the end
  updated[2].text += stamp.updatedLine();
  std::vector<RecordRow> replaced = whole;  // the last one deleted, its number given to a new record
  replaced[4] = {"34", "new" + stamp.savedLine(), "keys", stamp.text()};
  std::vector<RecordRow> otherKeys = whole;
  otherKeys[1].keywords = "other";
  const struct {
    const char* what;
    std::vector<RecordRow> rows;
    size_t brokenPages;
  } cases[] = {{"first deleted", without(0), 4}, {"middle deleted", without(2), 4}, {"last deleted", without(4), 4},
               {"one updated", updated, 4},      {"last replaced", replaced, 4},     {"keywords differ", otherKeys, 5}};
  for (const auto& c : cases) {
    const auto pages = recordmodel::pagesOf(c.rows);
    ASSERT_EQ(pages.size(), c.rows.size()) << c.what;  // nothing dropped, nothing joined
    size_t broken = 0;
    for (const auto& p : pages) {
      EXPECT_EQ(p.ids.size(), 1u) << c.what;
      broken += p.isBroken();
    }
    EXPECT_EQ(broken, c.brokenPages) << c.what;
  }
  const auto pages = recordmodel::pagesOf(without(2));
  EXPECT_EQ(pages[1].ids, ids({"31"}));
  EXPECT_EQ(pages[1].brokenNote, recordmodel::splitNote(3, 32));
  EXPECT_EQ(pages[1].text, recordmodel::withoutCarriageReturns(page.mid(7500, 7500)));
}

}  // namespace
