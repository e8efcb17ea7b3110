// The keyboard as the user has it: keys go to the widget with the focus, and the control that
// has the focus is named as its window's layout names it.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

namespace ui {
class Window;
}

// Presses and lets go of a key at the widget with the keyboard focus, once the events queued
// before it are handled.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types ASCII text where the focus is.
void typeKeys(const QString& text);
// The name of the window's control that has the focus (an edit field's, when its editor has
// it); empty when none has.
QString focusedControl(const ui::Window& window);
// The controls the focus goes to on pressing Tab (or Shift+Tab) count times, in order.
QStringList tabWay(const ui::Window& window, int count, bool backwards = false);
