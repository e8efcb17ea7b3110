// Driving the chooser's controls.
#include "support/Chooser.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "shell/FileNames.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"

// Drives the chooser with mouse and key events and reads the outcome back from the same controls.
// A test puts its files under dataPath(), calls start(), then acts and checks. The helpers that
// touch a control find the window anew by its title through chooser(), so they work only after
// start() and hold no pointer between calls. Locale and clock are fixed here, after AppTest::SetUp
// has saved the real services; the other way round, the test clock would be saved as the real one.
void ChooserCommandTest::SetUp() {
  AppTest::SetUp();
  QLocale::setDefault(QLocale("de_DE"));
  ui::services().now = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)); };
  ASSERT_TRUE(QDir().mkdir(programPath(shell::dataFolderName)));
}

void ChooserCommandTest::TearDown() {
  // The default locale belongs to the whole process and would otherwise carry over into later
  // tests. The clock needs no such line, since UiTest::TearDown puts all services back.
  QLocale::setDefault(QLocale::system());
  AppTest::TearDown();
}

QString ChooserCommandTest::dataPath(const QString& name) const {
  return QDir(programPath(shell::dataFolderName)).filePath(name);
}

void ChooserCommandTest::start() { startProgram(); }

ui::Window& ChooserCommandTest::chooser() const {
  ui::Window* found = window("Select Database!");
  // A reference cannot be null, so a missing window ends the test by an exception. window() has by
  // then recorded a failure that names the title.
  if (found == nullptr) throw std::runtime_error("no chooser");
  return *found;
}

void ChooserCommandTest::click(const char* button) const {
  QTest::mouseClick(&chooser().control<ui::PushButton>(button), Qt::LeftButton);
}

void ChooserCommandTest::typeName(const QString& name) const {
  auto& field = chooser().control<ui::EditField>("nameinput");
  // Key clicks add to what the field holds, so it is emptied first. The keys then go to the inner
  // editor, not to the field around it.
  field.SetText(QString());
  QTest::keyClicks(field.editor(), name);
}

QString ChooserCommandTest::typedName() const {
  return chooser().control<ui::EditField>("nameinput").Text();
}

namespace {

// Gives the centre of the first row whose text equals name, for use with the list's viewport. It
// throws when no row matches, so a wrong name ends the test instead of clicking somewhere else.
QPoint rowCentre(ui::ListBox& list, const QString& name) {
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.Cell(row, 0) == name) return list.RowRect(row).center();
  throw std::runtime_error("no row " + name.toStdString());
}

}  // namespace

void ChooserCommandTest::select(const QString& name) const {
  auto& list = chooser().control<ui::ListBox>("launchbox");
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, name));
}

void ChooserCommandTest::doubleClick(const QString& name) const {
  auto& list = chooser().control<ui::ListBox>("launchbox");
  const QPoint at = rowCentre(list, name);
  // The plain click selects the row first, as the first half of a user's double click does. Both
  // events use the point worked out before it.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

QStringList ChooserCommandTest::listed() const {
  auto& list = chooser().control<ui::ListBox>("launchbox");
  QStringList rows;
  for (int row = 0; row < list.ListCount(); ++row) rows << list.Cell(row, 0);
  return rows;
}

// The visibility of mesagetxt decides the answer, and the other controls are checked against it.
// With the panel shown, both its buttons are visible, launchbox is 50 high and the four controls
// below are disabled; with it hidden, launchbox is 215 high and they are enabled. A mismatch fails
// the test, but the answer is still returned.
bool ChooserCommandTest::panelShown() const {
  ui::Window& window = chooser();
  const bool shown = window.control<ui::StaticText>("mesagetxt").isVisible();
  EXPECT_EQ(window.control<ui::PushButton>("reallydelete").isVisible(), shown);
  EXPECT_EQ(window.control<ui::PushButton>("cancel").isVisible(), shown);
  EXPECT_EQ(window.control<ui::ListBox>("launchbox").height(), shown ? 50 : 215);
  for (const char* name : {"launchbox", "new1", "name1", "delete"})
    EXPECT_EQ(window.control<QWidget>(name).isEnabled(), !shown) << name;
  return shown;
}

QStringList ChooserCommandTest::dataFolderEntries() const {
  // Hidden brings in the dot files and System such entries as broken links, so a stray file of
  // either kind shows up in a comparison.
  return QDir(programPath(shell::dataFolderName))
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ChooserCommandTest::openTitles() {
  QStringList titles;
  for (ui::Window* open : ui::Window::openWindows()) titles << open->windowTitle();
  return titles;
}

void ChooserCommandTest::releaseDatabase() {
  // The cursor goes first, so that none is left when the database is let go.
  app->globals().currentCursor.reset();
  app->globals().currentDatabase.reset();
}
