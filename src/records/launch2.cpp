// The record window's frame.
#include "records/launch2.h"

#include "shell/Application.h"
#include "ui/Controls.h"

namespace records {

launch2::launch2(shell::Application&)
    : ui::Window("Clipnest!", {511, 382}, ui::rgb(2177445), ui::Frame::Document) {}

void install(shell::Application& app) {
  app.setLaunch2Factory([](shell::Application& owner) { return new launch2(owner); });
}

}  // namespace records
