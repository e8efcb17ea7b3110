// Placement, text size, help text and colours shared by every control.
#include "ui/Controls.h"

#include <QApplication>
#include <QWidget>

namespace ui {

// The masks drop everything above the low 24 bits, so 0xff8000 gives red 255, green 128, blue 0,
// and the colour is opaque.
QColor rgb(int value) { return QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff); }

QFont fontOfSize(int pixels) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  return font;
}

void place(QWidget& control, const Placement& at, const Looks& looks) {
  control.setObjectName(at.name);
  control.setGeometry(at.geometry);
  control.setFont(fontOfSize(looks.textSize));
  if (!looks.help.isEmpty()) control.setToolTip(looks.help);
  nameForScreenReaders(control, looks);
  if (!looks.visible) control.hide();
}

void nameForScreenReaders(QWidget& widget, const Looks& looks) {
  if (!looks.spokenName.isEmpty()) widget.setAccessibleName(looks.spokenName);
  widget.setAccessibleDescription(looks.help);
}

QString literalCaption(const QString& caption) {
  // replace changes the string it is called on, so it runs on a copy of the caption. "Cut & Paste"
  // becomes "Cut && Paste", which Qt draws with a single ampersand.
  return QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace ui
