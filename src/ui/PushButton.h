// Push button: a caption, its Action event (clicked), and optionally the window's default
// button, which Return and Enter press, or a button that Escape presses while it is shown.
#pragma once

#include <QPushButton>

#include "ui/Controls.h"

namespace ui {

class Window;

struct PushButtonOptions {
  Looks looks{};
  bool isDefault = false;
  bool pressedByEscape = false;
};

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  PushButton(Window& window, const Placement& at, const QString& caption,
             const PushButtonOptions& options = {});
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool PressedByEscape() const { return pressedByEscape_; }

 private:
  QString caption_;
  bool pressedByEscape_;
};

}  // namespace ui
