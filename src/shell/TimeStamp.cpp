// Taking the moment of a command.
#include "shell/TimeStamp.h"

#include "shell/AppGlobals.h"

namespace shell {

records::Stamp takeStamp(AppGlobals& globals) {
  globals.timeStamp = ui::Date::Now();
  return records::Stamp(globals.timeStamp->moment());
}

}  // namespace shell
