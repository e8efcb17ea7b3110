// What a screen reader is told of every control, read through the toolkit's accessibility
// interface: a name (a caption, or for a field or a list the word a user would say) and the
// help text as the description; and the about window's Tab order. Windows are frames and
// dialogs, what is never seen is not in the tree, only what has the focus is told as focused,
// and the page's text is told as it stands.
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <map>

#include "support/Keyboard.h"
#include "support/RecordWindow.h"
#include "ui/EditField.h"
#include "ui/ListBox.h"
#include "ui/Services.h"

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

// Visits every node of the tree below the interface, itself included.
void visit(QAccessibleInterface* node, const std::function<void(QAccessibleInterface&)>& action) {
  if (node == nullptr) return;
  action(*node);
  for (int i = 0; i < node->childCount(); ++i) visit(node->child(i), action);
}

// What a screen reader is told has the focus: the names of the nodes in the focused state.
QStringList focusedNodes(QWidget& window) {
  QStringList focused;
  visit(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& node) {
    if (node.state().focused) focused << node.text(QAccessible::Name);
  });
  return focused;
}

}  // namespace

TEST_F(ChooserTest, WindowsAreFramesAndDialogsAndTheUnseenListIsNotThere) {
  ui::Window& about = app->newAboutWindow();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chooser)->role(), QAccessible::Window);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&about)->role(), QAccessible::Dialog);
  QStringList names;
  visit(QAccessible::queryAccessibleInterface(chooser), [&](QAccessibleInterface& node) {
    if (node.object() != nullptr) names << node.object()->objectName();
    if (node.parent() != nullptr && node.object() != nullptr && node.object()->isWidgetType()) {
      EXPECT_EQ(node.parent()->indexOfChild(&node) >= 0, true) << node.object()->objectName().toStdString();
    }
  });
  EXPECT_FALSE(names.contains("idlist1"));
  for (const char* seen : {"launchbox", "nameinput", "cancel", "mesagetxt", "StaticText1"})
    EXPECT_TRUE(names.contains(seen)) << seen;
}

TEST_F(RecordWindowTest, OnlyWhatHasTheFocusIsToldAsFocusedAndThePageAsItStands) {
  openWindow();
  activate(*recordWindow);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(recordWindow)->role(), QAccessible::Window);
  field("page").setFocus();
  EXPECT_EQ(focusedNodes(*recordWindow), QStringList({"Page"}));  // no viewport beneath it
  EXPECT_EQ(readerView(field("page"))->childCount(), 0);
  list("idlist2").setFocus();
  EXPECT_EQ(focusedNodes(*recordWindow), QStringList({"Records", "id"}));
  field("page").setFocus();
  EXPECT_EQ(focusedNodes(*recordWindow), QStringList({"Page"}));
  list("idlist2").setFocus();  // the focus frame comes back with the focus
  EXPECT_EQ(focusedNodes(*recordWindow), QStringList({"Records", "id"}));

  const QString page = QString::fromUtf8("one\u2029two\u2028three\u00a0four\nfive");
  field("page").SetText(page);
  QAccessibleTextInterface* text = readerView(field("page"))->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), page.size());
  EXPECT_EQ(text->text(0, text->characterCount()), page);
  EXPECT_EQ(text->text(3, 4), QString(QChar(0x2029)));
  EXPECT_EQ(readerView(field("page"))->text(QAccessible::Value), page);
  text->setSelection(0, 4, 7);
  EXPECT_EQ(field("page").SelText(), "two");
}

TEST_F(ChooserTest, AMessageBoxTellsItsButtonRowByName) {
  QStringList unnamedGroups;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    visit(QAccessible::queryAccessibleInterface(box), [&](QAccessibleInterface& node) {
      if (node.role() == QAccessible::Grouping && node.text(QAccessible::Name).isEmpty())
        unnamedGroups << node.object()->objectName();
      if (node.role() == QAccessible::PushButton) buttons << node.text(QAccessible::Name);
    });
    box->close();
  });
  ui::defaultServices().message("Clipnest has been backed up!");
  EXPECT_EQ(buttons, QStringList({"OK"}));
  EXPECT_EQ(unnamedGroups, QStringList());
}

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
