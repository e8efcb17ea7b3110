// Group box and radio buttons. Radio buttons of one window are exclusive among themselves; a
// group box only frames them (it is placed by its own geometry, not as their parent). Their
// captions are drawn in a text colour (black unless a layout says otherwise).
#pragma once

#include <QGroupBox>
#include <QRadioButton>

#include "ui/Controls.h"

namespace ui {

class Window;

struct GroupBoxOptions {
  Looks looks{};
  int textColour = 0;  // RGB
};

class GroupBox : public QGroupBox {
  Q_OBJECT

 public:
  GroupBox(Window& window, const Placement& at, const QString& caption,
           const GroupBoxOptions& options = {});
};

struct RadioButtonOptions {
  Looks looks{};
  bool value = false;
  int textColour = 0;  // RGB
};

class RadioButton : public QRadioButton {
  Q_OBJECT

 public:
  RadioButton(Window& window, const Placement& at, const QString& caption,
              const RadioButtonOptions& options = {});
  bool Value() const { return isChecked(); }
  void SetValue(bool on) { setChecked(on); }
};

}  // namespace ui
