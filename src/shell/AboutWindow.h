// The about window: the maker's notice and web-site address, which "Go!" hands to the
// browser. A movable modal window without a close box: only "OK!" (its default button) or
// quitting closes it. Each About command opens a new one.
#pragma once

#include "ui/Window.h"

namespace shell {

class about : public ui::Window {
  Q_OBJECT

 public:
  about();
  void Open() override;
  void ok_Action();
  void gou_Action();
};

}  // namespace shell
