// Group boxes and radio buttons of a layout.
#include "ui/Choices.h"

#include "ui/Window.h"

namespace ui {

GroupBox::GroupBox(Window& window, const Placement& at, const QString& caption, const Looks& looks)
    : QGroupBox(window.content()) {
  place(*this, at, looks);
  setTitle(literalCaption(caption));
}

RadioButton::RadioButton(Window& window, const Placement& at, const QString& caption,
                         const RadioButtonOptions& options)
    : QRadioButton(window.content()) {
  place(*this, at, options.looks);
  setText(literalCaption(caption));
  setChecked(options.value);
}

}  // namespace ui
