// Taking the moment of a command.
#include "shell/TimeStamp.h"

#include "shell/AppGlobals.h"

namespace shell {

recordmodel::Stamp takeStamp(AppGlobals& globals) {
  globals.timeStamp = ui::Date::Now();
  return recordmodel::Stamp(globals.timeStamp->moment());
}

}  // namespace shell
