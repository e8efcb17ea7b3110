// Searching from the record window: "Search Text!" prepares the panel, "Continue!" fills the
// search list with the hits of the words in the text or the keywords, a double-click on a hit
// opens it, and "Cancel!" goes back to the page.
#include "support/ProgressWatch.h"
#include "support/RecordWindow.h"
#include "ui/Choices.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

// Opens the window on records with overlapping words and takes it through a search. "searchtext"
// swaps the page for the panel, the keyword field then takes the search words, a radio button
// picks text or keywords, and "reallydelete" runs the search. Since that one field holds a
// record's keywords at other times, the tests also check what it shows once the panel closes.
class SearchWindowTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // "apple" occurs in capitals in the text of record 2, inside a longer word in record 4 and
    // only in the keywords of record 5, so each kind of search has its own hits. Record one exists
    // too, as the key search shows.
    openWindow({{"2", "An APPLE a day keeps the doctor away", "fruit", "8/1/24 2:03:04 AM"},
                {"3", "to concatenate texts", "strings and cats", "8/1/24 2:03:04 AM"},
                {"4", "the words are at the end: red apples", "", "8/1/24 2:03:04 AM"},
                {"5", "nothing to see", "Red Apples and pears", "8/1/24 2:03:04 AM"}});
  }
  // The panel must be open first: "reallydelete" also confirms a delete, and after "delrec" the
  // same click would remove a record.
  void search(const QString& words, bool keys = false) {
    field("urlfield").SetText(words);
    recordWindow->control<ui::RadioButton>(keys ? "urlradio" : "textradio").SetValue(true);
    click("reallydelete");
  }
  // Every cell of the search list, row by row.
  QList<QStringList> hits() const {
    QList<QStringList> cells;
    const ui::ListBox& found = list("idlist");
    for (int row = 0; row < found.ListCount(); ++row) {
      QStringList line;
      // The columns hold the record number, the date, the number again, a piece of the text and a
      // piece of the keywords.
      for (int column = 0; column < 5; ++column) line << found.Cell(row, column);
      cells << line;
    }
    return cells;
  }
};

}  // namespace

TEST_F(SearchWindowTest, SearchTextShowsThePanelAndKeepsThePage) {
  setPage("my unsaved page");
  field("urlfield").SetText("my keywords");
  click("searchtext");
  EXPECT_EQ(app->globals().confirmMode, 1);
  EXPECT_EQ(caption("explaintext"), "Select search type, enter words and click Continue!");
  EXPECT_EQ(caption("explain2"), "Select search type, enter words and click Continue!");
  // The field is emptied to take the search words; the page is only hidden, and comes back
  // unchanged on "cancel".
  EXPECT_EQ(field("urlfield").Text(), "");
  EXPECT_FALSE(isShown("page"));
  for (const char* shown : {"idlist", "textradio", "urlradio", "radiogroup", "explaintext",
                            "explain2", "reallydelete", "cancel"})
    EXPECT_TRUE(isShown(shown)) << shown;
  for (const char* disabled : {"searchtext", "delrec", "savrec", "updaterecord", "append",
                               "export", "appendrec"})
    EXPECT_FALSE(isEnabled(disabled)) << disabled;
  EXPECT_TRUE(isEnabled("launch"));
  EXPECT_TRUE(isEnabled("idlist2"));

  click("cancel");
  EXPECT_TRUE(isShown("page"));
  EXPECT_EQ(pageText(), "my unsaved page");
  for (const char* hidden : {"idlist", "textradio", "urlradio", "radiogroup", "explaintext",
                             "explain2", "reallydelete", "cancel"})
    EXPECT_FALSE(isShown(hidden)) << hidden;
  for (const char* enabled : {"idlist2", "searchtext", "savrec", "updaterecord", "delrec",
                              "append", "export", "launch", "appendrec"})
    EXPECT_TRUE(isEnabled(enabled)) << enabled;
  EXPECT_EQ(app->globals().confirmMode, 1);
}

TEST_F(SearchWindowTest, TextSearchIgnoresCaseAndMatchesTheWordsAsOnePiece) {
  click("searchtext");
  search("apple");
  // The text extract starts at the match, keeps its own capitals and ends after 30 characters. The
  // date and the keywords are cut to 15 characters, which drops "AM" here.
  EXPECT_EQ(hits(), (QList<QStringList>{
                        {"2", "8/1/24 2:03:04 ", "2", "APPLE a day keeps the doctor a", "fruit"},
                        {"4", "8/1/24 2:03:04 ", "4", "apples", ""}}));
  EXPECT_EQ(caption("explaintext"), "Doubleclick in the box above to load the record!");
  EXPECT_EQ(caption("explain2"), "Doubleclick in the box above to load the record!");
  EXPECT_EQ(app->globals().confirmMode, 1);

  // The match may begin inside a word: "concatenate" is listed from "cat" on. The panel stays
  // ready, so a new search needs no further click on "searchtext".
  search("cat");
  EXPECT_EQ(hits(), (QList<QStringList>{{"3", "8/1/24 2:03:04 ", "3", "catenate texts",
                                          "strings and cat"}}));
  // The words begin at the tenth character from the end: the extract is those ten.
  search("red apples");
  EXPECT_EQ(hits(), (QList<QStringList>{{"4", "8/1/24 2:03:04 ", "4", "red apples", ""}}));
  // Two spaces are not equal to one, so nothing matches.
  search("red  apples");
  EXPECT_TRUE(hits().isEmpty());
  // Empty words find no record, not every record.
  search("");
  EXPECT_TRUE(hits().isEmpty());
  EXPECT_EQ(caption("explaintext"), "Doubleclick in the box above to load the record!");
}

// A search that runs long shows what it does, with a busy bar (it has no count), while the
// windows keep answering; the window goes when the search is done and the hits are the same.
TEST_F(SearchWindowTest, ALongSearchShowsItsProgressUntilItEnds) {
  click("searchtext");
  EXPECT_EQ(progressShownDuring([&] { search("apple"); }),
            (std::set<std::pair<QString, int>>{{"Clipnest is listing the records of Notes.rdb!", 0},
                                               {"Clipnest is searching Notes.rdb!", 0}}));
  EXPECT_EQ(hits().size(), 2);
}

TEST_F(SearchWindowTest, KeySearchLooksOnlyAtTheKeywords) {
  click("searchtext");
  search("APPLES", true);
  // Here the keywords are cut from the match on and the text from its start, the reverse of a text
  // search. Record 4 has "apples" in its text but no keywords, so it is left out.
  EXPECT_EQ(hits(), (QList<QStringList>{
                        {"5", "8/1/24 2:03:04 ", "5", "nothing to see", "Apples and pear"}}));
  search("clipnest.example", true);  // record one carries the maker's web-site address
  ASSERT_EQ(hits().size(), 1);
  EXPECT_EQ(hits()[0][2], "1");
  EXPECT_EQ(hits()[0][4], "clipnest.exampl");
}

TEST_F(SearchWindowTest, DoubleClickOnAHitOpensItAndBesideTheRowsDoesNothing) {
  click("searchtext");
  search("apple");
  doubleClickRow("idlist", -1);
  EXPECT_FALSE(isShown("page"));
  EXPECT_EQ(field("idfield").Text(), "");

  // The search list has no header row, so row 1 is the second hit, record 4.
  doubleClickRow("idlist", 1);
  EXPECT_TRUE(isShown("page"));
  EXPECT_FALSE(isShown("idlist"));
  EXPECT_EQ(field("idfield").Text(), "4");
  EXPECT_EQ(pageText(), "the words are at the end: red apples");
  EXPECT_EQ(field("urlfield").Text(), "");
  EXPECT_TRUE(isEnabled("delrec"));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SearchWindowTest, CancelAndAnEmptyLoadGiveBackTheKeywordsTheSearchTookAway) {
  // Row 0 is the header and row 1 record one.
  doubleClickRow("idlist2", 2);  // record 2, keywords "fruit"
  click("searchtext");
  search("apple");
  click("cancel");
  EXPECT_EQ(field("urlfield").Text(), "fruit");
  click("updaterecord");  // the record keeps its own keywords
  // An update moves the record to the end, so back() is record 2.
  EXPECT_EQ(rowsNow().back().keywords, "fruit");

  click("searchtext");
  openDialogAnswer.clear();
  click("launch");  // a cancelled dialog loads nothing in their place
  EXPECT_EQ(field("urlfield").Text(), "fruit");

  click("searchtext");
  // Among the keywords only record 5 matches, so it stands in row 0.
  search("apple", true);
  doubleClickRow("idlist", 0);  // an opened hit, record 5, brings its own
  EXPECT_EQ(field("urlfield").Text(), "Red Apples and pears");
  click("delrec");
  click("reallydelete");  // a delete empties them for good
  click("cancel");
  EXPECT_EQ(field("urlfield").Text(), "");
}
