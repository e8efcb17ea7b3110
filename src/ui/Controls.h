// What every control of a layout shares: its name, its geometry in the content area, the
// pixel size of its text, its help text (shown as a tool tip and told by screen readers as
// its description), the name a screen reader says for a control without a caption (a field,
// a list), and whether it starts visible.
// Colours in layouts are RGB numbers (red * 65536 + green * 256 + blue).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace ui {

QColor rgb(int value);
// The default font at the given pixel size.
QFont fontOfSize(int pixels);

struct Placement {
  QString name;
  QRect geometry;  // Left, Top, Width, Height within the content area
};

// Every member of the option structs has a default, so that a layout names only the options
// it sets (designated initializers) and the compiler has nothing to warn about.
struct Looks {
  int textSize = 12;
  QString help{};
  bool visible = true;
  QString spokenName{};  // empty: the caption is the name
};

void place(QWidget& control, const Placement& at, const Looks& looks);
// The spoken name and the description of looks, given to a widget that takes the keys for a
// control (an edit field's editor).
void nameForScreenReaders(QWidget& widget, const Looks& looks);

// A caption shown literally: an ampersand is no mnemonic marker.
QString literalCaption(const QString& caption);

}  // namespace ui
