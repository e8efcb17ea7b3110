// The controls of the chooser as its layout gives them.
#pragma once

namespace ui {
class Window;
}

namespace chooser {

// Creates every control of the chooser in its layout order (later ones lie on top). The
// confirmation panel (mesagetxt, cancel, reallydelete) lies over the lower part of launchbox.
void buildWindow1Layout(ui::Window& window);

}  // namespace chooser
