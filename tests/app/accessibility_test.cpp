// What a screen reader is told of every control, read through the toolkit's accessibility
// interface: a name (a caption, or for a field or a list the word a user would say) and the
// help text as the description; and the about window's Tab order.
#include <QAccessible>
#include <map>

#include "support/Keyboard.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"

namespace {

// The names of the controls without a caption.
const std::map<QString, QString> spokenNames = {
    {"launchbox", "Databases"}, {"nameinput", "Database name"}, {"page", "Page"},
    {"urlfield", "Keywords"},   {"idfield", "Record number"},   {"idlist2", "Records"},
    {"idlist", "Search results"}, {"aboutfield2", "Web address"}};

QAccessibleInterface* readerView(QWidget& control) {
  if (auto* field = qobject_cast<ui::EditField*>(&control)) return QAccessible::queryAccessibleInterface(field->editor());
  return QAccessible::queryAccessibleInterface(&control);
}

// Every control of the window but the ones no one ever sees, with its name and description.
void expectEveryControlNamed(const ui::Window& window, const QStringList& neverSeen = {}) {
  for (QObject* child : window.content()->children()) {
    auto& control = *qobject_cast<QWidget*>(child);
    SCOPED_TRACE(control.objectName().toStdString());
    QAccessibleInterface* view = readerView(control);
    ASSERT_NE(view, nullptr);
    if (neverSeen.contains(control.objectName())) {
      EXPECT_TRUE(view->state().invisible);
      continue;
    }
    const QString name = view->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty());
    if (spokenNames.count(control.objectName())) {
      EXPECT_EQ(name, spokenNames.at(control.objectName()));
    }
    EXPECT_EQ(view->text(QAccessible::Description), control.toolTip());
  }
}

}  // namespace

TEST_F(ChooserTest, EveryControlOfTheChooserIsNamedForScreenReaders) {
  expectEveryControlNamed(*chooser, {"idlist1"});
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&chooser->control<QWidget>("new1"));
  EXPECT_EQ(button->text(QAccessible::Name), "New!");
  EXPECT_EQ(button->text(QAccessible::Description), "Click to create and name a new database!");
}

TEST_F(RecordWindowTest, EveryControlOfTheRecordWindowIsNamedForScreenReaders) {
  openWindow();
  expectEveryControlNamed(*recordWindow);
  EXPECT_EQ(readerView(field("page"))->text(QAccessible::Description),
            "This is the main edit window. Records and files will open in this window and may "
            "then be edited, updated, or resaved!");
}

TEST_F(ChooserTest, TheAboutWindowIsNamedAndTabbedAsItLies) {
  ui::Window& about = app->newAboutWindow();
  expectEveryControlNamed(about);
  activate(about);
  about.control<QWidget>("ok").setFocus();
  EXPECT_EQ(tabWay(about, 3), QStringList({"gou", "aboutfield2", "ok"}));
}
