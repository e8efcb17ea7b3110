// clipnest-db [--create | --new] [--json] [--] FILE [STATEMENT ...]
//
// Opens (or with --create or --new makes anew) a database file and runs the statements given after it,
// or else those of standard input (see Statements.h), with a prompt on a terminal.
// Exit statuses: see Options.h and the help text.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Interrupt.h"
#include "JsonText.h"
#include "LineInput.h"
#include "NewDatabase.h"
#include "Options.h"
#include "Shell.h"
#include "Statements.h"
#include "db/Database.h"
#include "db/ErrorWatch.h"
#include "db/StandardDescriptors.h"

namespace {

using clipnest_db::LineInput;

// Write and close errors of standard output end the tool as a failure, as in the core
// utilities: an answer that did not reach its reader is no success.
bool outputFailed = false;
int outputError = 0;  // errno of the first write that failed

void flushOutput() {
  errno = 0;
  std::cout.flush();  // what the stream holds goes to stdout, and stdout's buffer goes out
  if (std::fflush(stdout) != 0 || !std::cout || std::ferror(stdout)) {
    if (!outputFailed) outputError = errno;
    outputFailed = true;
  }
}

void runOne(clipnest_db::Shell& shell, const std::string& input) {
  clipnest_db::clearInterrupt();
  shell.run(input);
  flushOutput();
}

// Statements of standard input. On a terminal, Ctrl-C cancels the line being typed (and the
// statement under way), and a second Ctrl-C in a row ends the session as Ctrl-D does; from a
// script, Ctrl-C ends the input there. The session ends as a normal end does in every case.
void runInput(clipnest_db::Shell& shell) {
  const bool terminal = ::isatty(STDIN_FILENO);
  clipnest_db::StatementReader reader;
  LineInput input;
  std::string line;
  bool interruptedBefore = false;
  while (!shell.ended()) {
    if (terminal) std::cout << (reader.inStatement() ? "        ...> " : "clipnest-db> ") << std::flush;
    const LineInput::Got got = input.next(line);
    if (got == LineInput::Got::End) break;
    if (got == LineInput::Got::Interrupt) {
      if (!terminal) return;  // the run ends there, interrupted
      clipnest_db::clearInterrupt();
      if (interruptedBefore && !reader.inStatement()) break;
      reader.discard();
      interruptedBefore = true;
      std::cout << '\n';
      continue;
    }
    interruptedBefore = false;
    for (const std::string& statement : reader.addLine(line)) {
      runOne(shell, statement);
      if (shell.ended() || (!terminal && clipnest_db::interrupted())) return;
    }
    if (terminal) clipnest_db::clearInterrupt();  // the Ctrl-C that stopped a statement is spent
  }
  if (terminal) std::cout << '\n';
  if (auto rest = reader.finish(); rest && !shell.ended()) runOne(shell, *rest);
}

int finishOutput(int status) {
  flushOutput();
  errno = 0;
  const bool closeFailed = std::fclose(stdout) != 0;
  if (!outputFailed && !closeFailed) return status;
  const int reason = outputFailed ? outputError : errno;
  std::cerr << "clipnest-db: write error" << (reason != 0 ? std::string(": ") + std::strerror(reason) : "") << '\n';
  return clipnest_db::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  using clipnest_db::Options;
  if (!db::openStandardDescriptors()) return clipnest_db::kExitFailed;
  Options options = clipnest_db::parseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::Help:
      std::cout << clipnest_db::helpText();
      return finishOutput(clipnest_db::kExitOk);
    case Options::Action::Version:
      std::cout << clipnest_db::versionLine();
      return finishOutput(clipnest_db::kExitOk);
    case Options::Action::UsageError:
      std::cerr << clipnest_db::usageErrorText(options.error);
      return clipnest_db::kExitUsage;
    case Options::Action::Run:
      break;
  }
  db::OpenError error;
  auto database = options.recordTable ? clipnest_db::createRecordDatabase(options.file, &error)
                 : options.create    ? db::Database::Create(options.file, &error)
                                     : db::Database::Open(options.file, &error);
  if (!database) {
    const std::string message = error.message + (error.detail.empty() ? "" : ": " + error.detail);
    if (options.json) {
      std::cout << "{\"error\":{\"code\":" << error.code << ",\"message\":" << clipnest_db::jsonString(message) << "}}\n";
    } else {
      std::cerr << "clipnest-db: " << message << '\n';
    }
    return finishOutput(clipnest_db::kExitFailed);
  }
  clipnest_db::catchInterrupts();
  clipnest_db::Shell shell(*database, options.file, options.json, std::cout, std::cerr);
  shell.showProgress(::isatty(STDERR_FILENO));
  shell.readStatementsFromInput(options.statements.empty());
  if (options.statements.empty()) {
    runInput(shell);
  } else {
    for (const std::string& argument : options.statements) {
      for (const std::string& statement : clipnest_db::statementsOf(argument)) {
        if (shell.ended() || clipnest_db::interrupted()) break;
        runOne(shell, statement);
      }
    }
  }
  const bool stopped = clipnest_db::interrupted();
  const db::ErrorWatch watch(*database);
  database->Close();
  if (watch.errorAdded()) {
    std::cerr << "clipnest-db: the changes could not be saved: " << database->ErrorMessage() << '\n';
    return finishOutput(clipnest_db::kExitFailed);
  }
  return finishOutput(shell.failed() || stopped ? clipnest_db::kExitFailed : clipnest_db::kExitOk);
}
