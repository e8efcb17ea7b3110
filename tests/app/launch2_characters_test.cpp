// Every character the user puts into the page or the keywords, by pasting, typing or loading a
// file, is what the database file holds after "Save Record!" and "Update Record!", what the
// page shows of a record and appends of it, and what "Export Record!" writes; only the
// page's own line breaks change (CR LF in the field, LF in the file).
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "recordmodel/Stamp.h"
#include "support/Folders.h"
#include "support/RecordWindow.h"
#include "support/TouchyCharacters.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"

namespace {

class CharactersTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    openWindow();
    activate(*recordWindow);
  }
  recordmodel::Stamp stamp() const { return recordmodel::Stamp(clock); }
  // Pastes text into a field in place of what it holds, as the Edit menu's Paste does.
  void pasteInto(const char* name, const QString& text) {
    ui::EditField& target = field(name);
    target.SetText("");
    target.setFocus();
    QGuiApplication::clipboard()->setText(text);
    target.Paste();
  }
  // The keywords of a record as the file holds them.
  QString storedKeywords(const std::string& id) const {
    for (const FileRow& row : rowsNow())
      if (row.id == id) return QString::fromStdString(row.keywords);
    return {};
  }
};

}  // namespace

TEST_F(CharactersTest, PastedAndTypedTextIsSavedUpdatedShownAndExportedAsItWas) {
  const QString exported = preferencesPath("exported.txt");
  for (const TouchyText& touchy : touchyTexts()) {
    SCOPED_TRACE(touchy.what);
    pasteInto("page", "pasted: " + touchy.text + "\nnext line");
    pasteInto("urlfield", touchy.text);
    click("savrec");
    const std::string id = field("idfield").Text().toStdString();
    const QString saved = "pasted: " + touchy.text + "\nnext line" + stamp().savedLine();
    EXPECT_EQ(storedText(id), saved);
    EXPECT_EQ(storedKeywords(id), touchy.text);
    EXPECT_EQ(pageText(), saved);
    recordWindow->EditSelectAll();
    EXPECT_EQ(field("page").SelText(), field("page").Text());

    ui::EditField& page = field("page");
    page.setFocus();
    page.SetSelection(int(page.Text().size()), 0);
    typeCharacters(page.editor(), " typed: " + touchy.text);
    click("updaterecord");
    EXPECT_EQ(storedText(id), saved + " typed: " + touchy.text + stamp().updatedLine());
    EXPECT_EQ(storedKeywords(id), touchy.text);

    saveDialogAnswer = exported;
    click("export");
    EXPECT_EQ(readFile(exported), field("page").Text().toUtf8());
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(CharactersTest, LoadedAndAppendedTextReachesThePageAsItWas) {
  const QString file = preferencesPath("touchy.txt");
  for (const TouchyText& touchy : touchyTexts()) {
    SCOPED_TRACE(touchy.what);
    writeFile(file, touchy.text.toUtf8());
    openDialogAnswer = file;
    click("launch");
    EXPECT_EQ(field("page").Text(), touchy.text);
    click("savrec");
    const std::string id = field("idfield").Text().toStdString();
    EXPECT_EQ(storedText(id), touchy.text + stamp().savedLine());

    setPage("");
    click("append");
    EXPECT_EQ(field("page").Text(), touchy.text);
    selectRow("idlist2", list("idlist2").ListCount() - 1);
    click("appendrec");
    EXPECT_EQ(pageText(), touchy.text + storedText(id));
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(CharactersTest, PageOfCarriageReturnsKeepsItsLineBreaks) {
  pasteInto("page", "\r\r\r");
  EXPECT_EQ(field("page").Text(), "\r\n\r\n\r\n");
  click("savrec");
  EXPECT_EQ(storedText("2"), "\n\n\n" + stamp().savedLine());
}
