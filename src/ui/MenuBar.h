// The menu bar in a document window's frame, built from a list of menus. Items are found by
// name without regard to letter case; shortcut keys go with Ctrl. Before a menu opens and
// before a Ctrl key of the window is matched against the shortcuts, the menu bar calls its
// refresh handler, so every item is up to date when it is shown or triggered. F10, or Alt
// pressed and let go alone, opens the first menu, from which the arrow keys go on.
#pragma once

#include <QMenuBar>
#include <QString>
#include <functional>
#include <vector>

class QAction;

namespace ui {

class Window;

struct MenuItemDefinition {
  QString text;  // "-" makes a separator
  QString name;
  QString shortcutKey;  // one key, used with Ctrl; empty for none
};

struct MenuDefinition {
  QString title;
  std::vector<MenuItemDefinition> items;
};

class MenuBar : public QMenuBar {
  Q_OBJECT

 public:
  // Both handlers run through runHandler: refresh brings the items up to date, trigger runs
  // the command of the item named.
  MenuBar(Window& window, const std::vector<MenuDefinition>& menus,
          std::function<void(MenuBar&)> refresh, std::function<void(const QString& item)> trigger);
  ~MenuBar() override;

  // Throws std::invalid_argument when no item has that name.
  QAction& item(const QString& name) const;
  void disableAll();
  // Whether an item has this shortcut.
  bool hasShortcut(const QKeySequence& keys) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshNow();
  // Whether a key or mouse event belongs to this menu bar's window.
  bool inWindow(QObject* watched) const;
  // F10 or a lone Alt: opens the first menu; true when the event is used up.
  bool openByKey(QObject* watched, QEvent* event);
  // Whether the event is a key event of Alt or Meta, which the toolkit's own menu bar is not
  // given.
  static bool isAltOrMetaKey(const QEvent* event);
  Window& window_;
  bool altAlone_ = false;  // Alt is down and nothing else was pressed since
  std::vector<QAction*> items_;
  std::function<void(MenuBar&)> refresh_;
};

}  // namespace ui
