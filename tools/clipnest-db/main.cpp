// clipnest-db [--create] [--json] FILE [STATEMENT ...]
//
// Opens (or with --create makes anew) a database file and runs each STATEMENT given after
// it, or else one statement per line of standard input, with a prompt on a terminal.
// Exits with 0 when the file was opened or created and closed again, 1 otherwise.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "Shell.h"
#include "db/sql/Database.h"
#include "db/sql/ErrorWatch.h"

namespace {

constexpr const char* kUsage =
    "usage: clipnest-db [--create] [--json] FILE [STATEMENT ...]\n"
    "  --create  make FILE a new empty database, replacing any file there\n"
    "  --json    answer every statement with one line of JSON\n"
    "Without statements they are read from standard input, one per line.\n"
    "Dot commands: .tables, .schema TABLE, .check\n";

struct Options {
  bool create = false;
  bool json = false;
  std::string file;
  std::vector<std::string> statements;
};

bool parseOptions(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--create") {
      options.create = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument.rfind("--", 0) == 0) {
      return false;
    } else {
      break;
    }
  }
  if (i == argc) return false;
  options.file = argv[i++];
  options.statements.assign(argv + i, argv + argc);
  return true;
}

void runInput(clipnest_db::Shell& shell) {
  bool prompt = ::isatty(STDIN_FILENO);
  std::string line;
  while (true) {
    if (prompt) std::cout << "clipnest-db> " << std::flush;
    if (!std::getline(std::cin, line)) break;
    shell.run(line);
    std::cout << std::flush;
  }
  if (prompt) std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 1;
  }
  db::OpenError error;
  auto database = options.create ? db::Database::Create(options.file, &error) : db::Database::Open(options.file, &error);
  if (!database) {
    std::cerr << "clipnest-db: " << error.message << (error.detail.empty() ? "" : ": " + error.detail) << '\n';
    return 1;
  }
  clipnest_db::Shell shell(*database, options.json, std::cout, std::cerr);
  if (options.statements.empty()) {
    runInput(shell);
  } else {
    for (const std::string& statement : options.statements) shell.run(statement);
  }
  const db::ErrorWatch watch(*database);
  database->Close();
  if (watch.errorAdded()) {
    std::cerr << "clipnest-db: the changes could not be saved: " << database->ErrorMessage() << '\n';
    return 1;
  }
  return 0;
}
