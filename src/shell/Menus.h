// The program's one menu bar, given to each document window: its menus, items, item names
// and Ctrl shortcuts; how the items are enabled; and what an item does when the front
// window has no handler for it.
#pragma once

namespace ui {
class MenuBar;
class Window;
}  // namespace ui

namespace shell {

class Application;

// Builds the menu bar into window's frame.
ui::MenuBar* addMenuBar(Application& app, ui::Window& window);

}  // namespace shell
