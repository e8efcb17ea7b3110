// Group boxes and radio buttons of a layout.
#include "ui/Choices.h"

#include "ui/Window.h"

namespace ui {

namespace {

// The caption's colour only: a radio button's dot keeps the colour of text on its white.
void setCaptionColour(QWidget& control, int colour) {
  QPalette colours = control.palette();
  colours.setColor(QPalette::WindowText, rgb(colour));
  control.setPalette(colours);
}

}  // namespace

GroupBox::GroupBox(Window& window, const Placement& at, const QString& caption,
                   const GroupBoxOptions& options)
    : QGroupBox(window.content()) {
  place(*this, at, options.looks);
  setTitle(literalCaption(caption));
  setCaptionColour(*this, options.textColour);
}

RadioButton::RadioButton(Window& window, const Placement& at, const QString& caption,
                         const RadioButtonOptions& options)
    : QRadioButton(window.content()) {
  place(*this, at, options.looks);
  setText(literalCaption(caption));
  setChecked(options.value);
  setCaptionColour(*this, options.textColour);
}

}  // namespace ui
