// The controls of the record window as its layout gives them.
#pragma once

namespace ui {
class Window;
}

namespace records {

// Creates every control of the record window in its layout order, which is also the drawing
// order (a later control lies on top of an earlier one where they overlap).
void buildLaunch2Layout(ui::Window& window);

}  // namespace records
