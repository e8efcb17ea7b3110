// Keys at the focus, and where the focus is.
#include "support/Keyboard.h"

#include <QApplication>
#include <QTest>

#include "ui/Window.h"

namespace {

QWidget* focusOrWindow() {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus : QApplication::activeWindow();
}

}  // namespace

// Between two keys of a person the event loop runs: what was queued (a list's new rows told
// to its view) is done before the next key.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QCoreApplication::processEvents();
  QTest::keyClick(focusOrWindow(), key, modifiers);
}

void typeKeys(const QString& text) {
  QCoreApplication::processEvents();
  QTest::keyClicks(focusOrWindow(), text);
}

QString focusedControl(const ui::Window& window) {
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
    if (widget->parentWidget() == window.content()) return widget->objectName();
  return {};
}

QStringList tabWay(const ui::Window& window, int count, bool backwards) {
  QStringList way;
  for (int i = 0; i < count; ++i) {
    press(backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    way << focusedControl(window);
  }
  return way;
}
