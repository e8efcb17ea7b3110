// The tool's command line: options parsed with getopt_long up to the file name (everything
// after the file is a statement, even when it starts with "-"), "--" ending the options, and
// the help text that --help prints and that documents the exit statuses.
#pragma once

#include <string>
#include <vector>

namespace clipnest_db {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a statement or .check failed, or the file could not be opened or saved
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

struct Options {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  bool create = false;       // --create or --new
  bool recordTable = false;  // --new: the new database gets the record table and welcome record
  bool json = false;
  std::string file;
  std::vector<std::string> statements;
  std::string error;  // for UsageError: what is wrong, without the program's name
};

Options parseOptions(int argc, char** argv);

// The text of --help.
std::string helpText();
// What a usage error prints: the error, the usage lines and where to find more.
std::string usageErrorText(const std::string& error);
// The dot commands and what they do, as --help lists them (.help prints this part).
std::string dotCommandsText();
// The line of --version: the tool's name and version, the database format it reads and writes,
// and how it was built.
std::string versionLine();

}  // namespace clipnest_db
