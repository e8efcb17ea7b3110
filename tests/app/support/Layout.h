// A window's layout as the tests expect it: each control's name, place, caption, text size and
// help text, in the order the window makes them.
#pragma once

#include <QRect>
#include <QString>
#include <span>

class QWidget;

namespace ui {
class Window;
}

struct ControlLayout {
  const char* name;
  QRect geometry;
  const char* caption;  // nullptr where the control has none
  int textSize;         // the pixel size of its font; 0 where the test leaves it
  const char* help;
};

// A push button's or a static text's caption; empty for any other control.
QString captionOf(QWidget& control);

// Checks that the content of `window` holds exactly the controls of `layout`, in its order
// (creation order is drawing order), each with its place, help text, text size and caption.
void expectLayout(ui::Window& window, std::span<const ControlLayout> layout);
