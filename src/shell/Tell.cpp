// Telling outcomes.
#include "shell/Tell.h"

#include "ui/Services.h"

namespace shell {

bool tell(const recordmodel::Outcome& outcome) {
  if (!outcome) ui::Message(outcome.reason());
  return outcome.done();
}

}  // namespace shell
