// Menus built from definitions, brought up to date before use.
#include "ui/MenuBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <stdexcept>
#include <utility>

#include "ui/Handler.h"
#include "ui/Window.h"

namespace ui {

MenuBar::MenuBar(Window& window, const std::vector<MenuDefinition>& menus,
                 std::function<void(MenuBar&)> refresh,
                 std::function<void(const QString& item)> trigger)
    : QMenuBar(&window), window_(window), refresh_(std::move(refresh)) {
  for (const MenuDefinition& definition : menus) {
    QMenu* menu = addMenu(definition.title);
    connect(menu, &QMenu::aboutToShow, this, &MenuBar::refreshNow);
    for (const MenuItemDefinition& entry : definition.items) {
      if (entry.text == QLatin1String("-")) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(entry.text);
      action->setObjectName(entry.name);
      if (!entry.shortcutKey.isEmpty())
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + entry.shortcutKey));
      connect(action, &QAction::triggered, this,
              [trigger, name = entry.name] { runHandler([&] { trigger(name); }); });
      items_.push_back(action);
    }
  }
  qApp->installEventFilter(this);
}

MenuBar::~MenuBar() { qApp->removeEventFilter(this); }

QAction& MenuBar::item(const QString& name) const {
  for (QAction* action : items_)
    if (action->objectName().compare(name, Qt::CaseInsensitive) == 0) return *action;
  throw std::invalid_argument("no menu item " + name.toStdString());
}

void MenuBar::disableAll() {
  for (QAction* action : items_) action->setEnabled(false);
}

bool MenuBar::hasShortcut(const QKeySequence& keys) const {
  for (QAction* action : items_)
    if (!action->shortcut().isEmpty() && action->shortcut() == keys) return true;
  return false;
}

void MenuBar::refreshNow() {
  runHandler([this] { refresh_(*this); });
}

bool MenuBar::inWindow(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  return widget != nullptr && widget->window() == &window_;
}

// The toolkit's menu bar answers Alt (or Meta) alone by highlighting its first title and
// taking the keyboard focus, which ends a lone Alt before openByKey sees it let go; and when
// that is over it removes the application's event filter, which is also this menu bar's, so
// that no Ctrl key would be brought up to date any more.
bool MenuBar::isAltOrMetaKey(const QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

bool MenuBar::openByKey(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::FocusOut) altAlone_ = false;
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!inWindow(watched) || key->isAutoRepeat() || actions().isEmpty()) return false;
  const bool alt = key->key() == Qt::Key_Alt;
  if (type == QEvent::KeyPress) {
    altAlone_ = alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier) return false;
  } else if (!alt || !std::exchange(altAlone_, false)) {
    return false;
  }
  setActiveAction(actions().first());
  return true;
}

bool MenuBar::eventFilter(QObject* watched, QEvent* event) {
  if (openByKey(watched, event)) return true;
  if (isAltOrMetaKey(event)) return false;  // the toolkit's own Alt handling never sees them
  // A Ctrl key first reaches the focused widget as a shortcut override; the shortcuts are
  // matched after that, so refreshing here lets an item enabled just now take its key.
  if (event->type() == QEvent::ShortcutOverride && watched == QGuiApplication::focusObject() &&
      static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::ControlModifier)) {
    if (inWindow(watched)) refreshNow();
  }
  return QMenuBar::eventFilter(watched, event);
}

}  // namespace ui
