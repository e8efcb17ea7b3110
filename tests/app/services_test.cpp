// The real message box and file dialogs behind the replaceable services: what the user sees
// and what a cancel gives.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "support/Fixture.h"
#include "ui/FileDialogs.h"
#include "ui/FolderItem.h"

namespace {

// Runs inspect on the modal dialog that the next call opens; inspect answers it.
template <class Dialog>
void whenModalOpens(std::function<void(Dialog&)> inspect) {
  // The call that opens the dialog blocks in its own event loop, and the timer fires inside that
  // loop. This must therefore be set up before the opening call, and inspect must close the dialog
  // or that call does not return. The lambda holds a copy of inspect because this function has
  // returned by then.
  QTimer::singleShot(0, [inspect] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspect(*dialog);
  });
}

}  // namespace

TEST_F(UiTest, MessageIsAModalBoxTitledMessageWithOneOkAndNoIcon) {
  ui::services().message = ui::defaultServices().message;
  QString shown;
  whenModalOpens<QMessageBox>([&shown](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "Message");
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    EXPECT_TRUE(box.isModal());
    // The text is taken before the click, which ends the box; the reference to shown holds because
    // Message returns only afterwards.
    shown = box.text();
    box.button(QMessageBox::Ok)->click();
  });
  ui::Message("You are about to delete the file named\rMyDB.rdb <b>");
  // The carriage return has become a line feed, while the markup characters stay as they were
  // given.
  EXPECT_EQ(shown, "You are about to delete the file named\nMyDB.rdb <b>");
}

TEST_F(UiTest, QuestionIsABoxTitledMessageWithTheTwoChoicesAndNoIcon) {
  ui::services().question = ui::defaultServices().question;
  // One round per answer: the button is picked by its label, and the first label stands for true.
  for (bool yes : {true, false}) {
    whenModalOpens<QMessageBox>([yes](QMessageBox& box) {
      EXPECT_EQ(box.windowTitle(), "Message");
      EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
      EXPECT_EQ(box.text(), "Repair it?\nA copy is kept.");
      ASSERT_EQ(box.buttons().size(), 2);
      EXPECT_EQ(box.escapeButton(), box.defaultButton());  // Escape and Return give "no"
      for (QAbstractButton* button : box.buttons())
        if (button->text() == (yes ? "Repair!" : "Cancel!")) button->click();
    });
    EXPECT_EQ(ui::Question("Repair it?\rA copy is kept.", "Repair!", "Cancel!"), yes);
  }
}

TEST_F(UiTest, FileDialogsOfferTheTypeAndGiveNoFileOnCancel) {
  ui::services().openFileDialog = ui::defaultServices().openFileDialog;
  ui::services().saveFileDialog = ui::defaultServices().saveFileDialog;
  const ui::FileType text{"text", {"*.txt"}};
  whenModalOpens<QFileDialog>([](QFileDialog& dialog) {
    // The filter joins the type's name with its patterns, and a filter for all files follows it.
    EXPECT_EQ(dialog.nameFilters(), QStringList({"text (*.txt)", "All files (*)"}));
    dialog.reject();
  });
  // A cancelled dialog gives a null pointer, which callers must check before using the item.
  EXPECT_EQ(ui::GetOpenFolderItem(text), nullptr);

  whenModalOpens<QFileDialog>([](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    // The suggestion is a name in a folder, never a path of its own.
    EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("/my-keywords"))
        << dialog.selectedFiles().value(0).toStdString();
    dialog.reject();
  });
  // The slash in the suggested name becomes a hyphen, so "my/keywords" is offered as "my-keywords"
  // and does not point into a folder "my".
  EXPECT_EQ(ui::GetSaveFolderItem(text, "my/keywords"), nullptr);
}

TEST_F(UiTest, ChosenFileBecomesAFolderItem) {
  // The replacement answers at once with a path and opens no dialog, so nothing has to be queued
  // with whenModalOpens.
  ui::services().openFileDialog = [this](const ui::FileType&) { return programPath("a.txt"); };
  const auto chosen = ui::GetOpenFolderItem({"text", {"*.txt"}});
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->AbsolutePath(), programPath("a.txt"));
}
