// The one moment of a command: AppGlobals::timeStamp taken "now" from the clock.
#pragma once

#include "recordmodel/Stamp.h"

namespace shell {

struct AppGlobals;

// Sets timeStamp to a new Date ("now") and returns its stamp.
recordmodel::Stamp takeStamp(AppGlobals& globals);

}  // namespace shell
