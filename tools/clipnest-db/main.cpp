// clipnest-db [--create] [--json] [--] FILE [STATEMENT ...]
//
// Opens (or with --create makes anew) a database file and runs each STATEMENT given after
// it, or else one statement per line of standard input, with a prompt on a terminal.
// Exit statuses: see Options.h and the help text.
#include <unistd.h>

#include <iostream>
#include <string>

#include "Options.h"
#include "Shell.h"
#include "db/Database.h"
#include "db/ErrorWatch.h"
#include "db/StandardDescriptors.h"

namespace {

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
  using clipnest_db::Options;
  if (!db::openStandardDescriptors()) return clipnest_db::kExitFailed;
  Options options = clipnest_db::parseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::Help:
      std::cout << clipnest_db::helpText();
      return clipnest_db::kExitOk;
    case Options::Action::Version:
      std::cout << clipnest_db::versionLine();
      return clipnest_db::kExitOk;
    case Options::Action::UsageError:
      std::cerr << clipnest_db::usageErrorText(options.error);
      return clipnest_db::kExitUsage;
    case Options::Action::Run:
      break;
  }
  db::OpenError error;
  auto database = options.create ? db::Database::Create(options.file, &error) : db::Database::Open(options.file, &error);
  if (!database) {
    std::cerr << "clipnest-db: " << error.message << (error.detail.empty() ? "" : ": " + error.detail) << '\n';
    return clipnest_db::kExitFailed;
  }
  clipnest_db::Shell shell(*database, options.file, options.json, std::cout, std::cerr);
  shell.showProgress(::isatty(STDERR_FILENO));
  if (options.statements.empty()) {
    runInput(shell);
  } else {
    for (const std::string& statement : options.statements) shell.run(statement);
  }
  const db::ErrorWatch watch(*database);
  database->Close();
  if (watch.errorAdded()) {
    std::cerr << "clipnest-db: the changes could not be saved: " << database->ErrorMessage() << '\n';
    return clipnest_db::kExitFailed;
  }
  return shell.failed() ? clipnest_db::kExitFailed : clipnest_db::kExitOk;
}
