// The database chooser: lists the entries of the data folder beside the program file, in the
// order the file system enumerates them, and starts the commands on them.
#pragma once

#include "ui/Window.h"

namespace shell {
struct AppGlobals;
class Application;
}  // namespace shell

namespace chooser {

class Window1 : public ui::Window {
  Q_OBJECT

 public:
  explicit Window1(shell::Application& app);

  void Open() override;
  void Close() override;
  void EnableMenuItems(ui::MenuBar& menus) override;
  void AppleAboutClipnest();
  void quit_Action();

 private:
  // Adds one row to launchbox per entry of the data folder (workItem), in position order.
  // Does not empty the list first.
  void listDataFolder();

  shell::Application& app_;
  shell::AppGlobals& globals_;
};

// Registers Window1 as the chooser class of the application.
void install(shell::Application& app);

}  // namespace chooser
