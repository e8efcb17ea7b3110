// clipnest-bench: the benchmarks, side by side with SQLite (see Options.h for the command
// line and Cases.h for the cases). Prints one line per figure, then the table of them all;
// exits with 1 when a case failed its check or its work, 2 when a target was missed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "Cases.h"
#include "Fresh.h"
#include "Options.h"
#include "StatementWork.h"

namespace {

std::string newFolder(const std::string& under) {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = (under.empty() ? std::string(temporary && *temporary ? temporary : "/tmp") : under) +
                        "/clipnest-bench-XXXXXX";
  bench::require(::mkdtemp(pattern.data()) != nullptr, "cannot make a folder in " + pattern);
  return pattern;
}

int runCases(bench::Context& context) {
  const std::map<std::string, void (*)(bench::Context&)> cases = {
      {"save", bench::saveCase},     {"open", bench::openCase},          {"search", bench::searchCase},
      {"search.first", bench::firstSearchCase},  {"crossover", bench::crossoverCase}, {"sort", bench::sortCase},
      {"memory", bench::memoryCase}, {"growth", bench::growthCase},      {"window", bench::windowCase},
      {"backup", bench::backupCase},      {"statements", bench::statementCase},
      {"memory.statements", bench::statementMemoryCase},
      {"joins", bench::joinCase},         {"keys", bench::keyCase}};
  for (const std::string& name : context.options.cases) cases.at(name)(context);
  context.results.printTable();
  return context.results.allMet() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "memory")
      return bench::memoryChild(argv[3], argv[4]);
    if (argc == 5 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "first")
      return bench::firstSearchChild(argv[3], argv[4]);
    if (argc == 6 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "crossover")
      return bench::crossoverChild(argv[3], argv[4], argv[5]);
    if (argc == 7 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "statement")
      return bench::statementChild(argv[3], argv[4], argv[5], std::stoll(argv[6]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication runtime(argc, argv);
    bench::Context context;
    context.options = bench::parseOptions(argc, argv);
    if (!context.options.folder.empty()) std::filesystem::create_directories(context.options.folder);
    context.folder = context.options.keep && !context.options.folder.empty()
                         ? context.options.folder
                         : newFolder(context.options.folder);
    std::printf("Benchmark files in %s\n", context.folder.c_str());
    int result = 1;
    try {
      result = runCases(context);
    } catch (const bench::BenchFailure& failure) {
      std::fprintf(stderr, "FAILED: %s\n", failure.what());
    }
    if (!context.options.keep) std::filesystem::remove_all(context.folder);
    return result;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "FAILED: %s\n", failure.what());
    return 1;
  }
}
