// The record window, where the user works on the open database. For now it is the bare
// window of its layout: size, colour and title.
#pragma once

#include "ui/Window.h"

namespace shell {
class Application;
}

namespace records {

class launch2 : public ui::Window {
  Q_OBJECT

 public:
  explicit launch2(shell::Application& app);
};

// Registers launch2 as the record window class of the application.
void install(shell::Application& app);

}  // namespace records
