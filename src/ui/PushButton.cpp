// Push buttons of a layout.
#include "ui/PushButton.h"

#include "ui/Window.h"

namespace ui {

PushButton::PushButton(Window& window, const Placement& at, const QString& caption,
                       const PushButtonOptions& options)
    : QPushButton(window.content()), pressedByEscape_(options.pressedByEscape) {
  place(*this, at, options.looks);
  SetCaption(caption);
  // A push button in a dialog is otherwise auto-default and takes over Return when focused; this
  // leaves the role to isDefault.
  setAutoDefault(false);
  setDefault(options.isDefault);
}

void PushButton::SetCaption(const QString& caption) {
  // Kept as given, because the button's own text holds what literalCaption made of it.
  caption_ = caption;
  setText(literalCaption(caption));
}

}  // namespace ui
