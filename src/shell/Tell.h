// How the windows tell the user an operation's outcome: its reason as one message.
#pragma once

#include "recordmodel/Outcome.h"

namespace shell {

// Shows the reason of an outcome that is not done ("Message"); true when it is done.
bool tell(const recordmodel::Outcome& outcome);

}  // namespace shell
