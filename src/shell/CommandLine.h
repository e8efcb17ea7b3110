// What clipnest answers on its command line before any window starts: --help and --version
// print their text and end the program; any other arguments are left to the windows, which
// take none.
#pragma once

#include <optional>

namespace shell {

// The exit status when the arguments were answered (0, or 1 when standard output could not
// be written); nil when the program is to start its windows.
std::optional<int> answerCommandLine(int argc, char** argv);

}  // namespace shell
