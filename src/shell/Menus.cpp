// Menu definitions, enabling and the commands items run by themselves.
//
// Enabling, whenever the menus are brought up to date (before a menu opens or a shortcut is
// matched): every item is disabled, the quit item enabled, the focused edit field enables Cut,
// Copy and Paste as its selection and the clipboard allow, then the front window's
// EnableMenuItems runs. No window enables Undo.
#include "shell/Menus.h"

#include <QAction>

#include "shell/Application.h"
#include "ui/EditField.h"
#include "ui/MenuBar.h"
#include "ui/Window.h"

namespace shell {

namespace {

const std::vector<ui::MenuDefinition>& menuDefinitions() {
  static const std::vector<ui::MenuDefinition> menus = {
      {"File", {{"Quit", "FileQuit", "Q"}}},
      {"Edit",
       {{"Undo", "EditUndo", "Z"},
        {"-", "", ""},
        {"Cut", "EditCut", "X"},
        {"Copy", "EditCopy", "C"},
        {"Paste", "EditPaste", "V"},
        {"Select All", "EditSelectAll", "A"}}},
      {"Help", {{"About Clipnest!", "AppleAboutClipnest", ""}}},
  };
  return menus;
}

// The edit field with the keyboard focus, when it lies in window.
ui::EditField* focusedField(const ui::Window& window) {
  ui::EditField* field = ui::EditField::focused();
  return field != nullptr && field->window() == &window ? field : nullptr;
}

void enableItems(ui::MenuBar& menus, ui::Window& window) {
  menus.disableAll();
  menus.item("FileQuit").setEnabled(true);
  if (ui::EditField* field = focusedField(window)) {
    menus.item("EditCut").setEnabled(field->CanCut());
    menus.item("EditCopy").setEnabled(field->CanCopy());
    menus.item("EditPaste").setEnabled(field->CanPaste());
  }
  window.EnableMenuItems(menus);
}

// The front window's handler runs when it has one; otherwise the quit item quits and the
// Edit items act on the focused edit field.
void runCommand(Application& app, ui::Window& window, const QString& item) {
  if (window.hasMenuHandler(item)) {
    window.runMenuHandler(item);
    return;
  }
  if (item == QLatin1String("FileQuit")) {
    app.quit();
    return;
  }
  ui::EditField* field = focusedField(window);
  if (field == nullptr) return;
  if (item == QLatin1String("EditCut")) field->Cut();
  if (item == QLatin1String("EditCopy")) field->Copy();
  if (item == QLatin1String("EditPaste")) field->Paste();
}

}  // namespace

ui::MenuBar* addMenuBar(Application& app, ui::Window& window) {
  return new ui::MenuBar(
      window, menuDefinitions(), [&window](ui::MenuBar& menus) { enableItems(menus, window); },
      [&app, &window](const QString& item) { runCommand(app, window, item); });
}

}  // namespace shell
