// The record window, where the user works on the open database. For now it is the bare
// window of its layout (size, colour) with its title naming the open database.
#pragma once

#include "ui/Window.h"

namespace shell {
struct AppGlobals;
class Application;
}  // namespace shell

namespace records {

class launch2 : public ui::Window {
  Q_OBJECT

 public:
  explicit launch2(shell::Application& app);

  void Open() override;

 private:
  shell::AppGlobals& globals_;
};

// Registers launch2 as the record window class of the application.
void install(shell::Application& app);

}  // namespace records
