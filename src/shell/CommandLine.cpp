// The program's --help and --version; see CommandLine.h.
#include "shell/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/Database.h"

namespace shell {

namespace {

const char kHelp[] =
    "Usage: clipnest\n"
    "  or:  clipnest --help | --version\n"
    "Keeps pages of text in databases in the data folder beside the program\n"
    "(\"Put data files here!\"); starts with the chooser of those databases.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The databases can also be read and changed from a shell with clipnest-db(1).\n";

// Writes the text and closes standard output; a write or close error is the failure, told on
// standard error as the core utilities tell it.
int print(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) != EOF;
  const int writeError = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (written && closed) return 0;
  std::fprintf(stderr, "clipnest: write error: %s\n", std::strerror(written ? errno : writeError));
  return 1;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
  if (argc != 2) return std::nullopt;
  const std::string word = argv[1];
  if (word == "--help") return print(kHelp);
  if (word == "--version")
    return print(std::string("clipnest ") + CLIPNEST_VERSION + " (database format " + std::to_string(db::kFormatVersion) + "; " +
                 CLIPNEST_BUILD + ")\n");
  return std::nullopt;
}

}  // namespace shell
