// statements and memory.statements: single statements over 10,000 and 100,000 rows (and
// 1,000,000 with --million), each round a fresh child process per side, the sides taking
// turns; both sides' results must agree.
//
//   update.all.N   UPDATE of every row of a table without key columns (a fresh copy of the
//                  file each round; ours commits, SQLite's statement is its own transaction)
//   count.N        select count(*) from t
//   scan.keyed.N   select count(*) from k where d < 100, k keyed by n
//   order.memory.N, group.memory.N   peak memory of ORDER BY s, n and GROUP BY n, every one
//                  of the N rows read out
//   load.memory.N  peak memory of one transaction loading N rows into each of two tables
//   select.tool.memory.N   peak memory of `select * from t` printed by clipnest-db, against
//                  SQLite's own shell (sqlite3), both measured by GNU time
#include <filesystem>

#include "Cases.h"
#include "Files.h"
#include "Fresh.h"
#include "StatementWork.h"

namespace bench {

namespace {

std::vector<int64_t> statementSizes(const Context& context) {
  std::vector<int64_t> sizes;
  for (int64_t full : {int64_t(10000), int64_t(100000), int64_t(1000000)}) {
    if (full == 1000000 && !context.options.million) continue;
    if (sizes.empty() || sizes.back() != context.amount(full)) sizes.push_back(context.amount(full));
  }
  return sizes;
}

// Runs `work` on both sides in turns; `prepare` makes the file a round works on from the
// pair (returning its path) before the child starts.
struct Measured {
  Medians seconds, megabytes;
};

Measured measure(Context& context, const FilePair& files, const std::string& work, int64_t rows,
                 const std::function<std::string(const std::string&)>& prepare) {
  std::string ours, theirs;
  std::vector<double> peaks[2];
  const Medians seconds = alternate(
      context.options.rounds,
      [&] {
        const StatementRun run = runStatementChild("ours", work, prepare(files.ours), rows);
        ours = run.result;
        peaks[0].push_back(run.peakMegabytes);
        return run.seconds;
      },
      [&] {
        const StatementRun run = runStatementChild("sqlite", work, prepare(files.sqlite), rows);
        theirs = run.result;
        peaks[1].push_back(run.peakMegabytes);
        return run.seconds;
      });
  require(ours == theirs, work + ": ours gave " + ours + "SQLite's " + theirs);
  return {seconds, {median(peaks[0]), median(peaks[1])}};
}

std::string asIs(const std::string& path) { return path; }

}  // namespace

void statementCase(Context& context) {
  for (const int64_t rows : statementSizes(context)) {
    const std::string size = "." + std::to_string(rows);
    const FilePair plain = statementFiles(context, rows, false);
    const FilePair keyed = statementFiles(context, rows, true);
    context.results.add(ratioFigure("update.all" + size, measure(context, plain, "update", rows, freshCopy).seconds, 2.0));
    context.results.add(ratioFigure("count" + size, measure(context, plain, "count", rows, asIs).seconds, 2.0));
    context.results.add(ratioFigure("scan.keyed" + size, measure(context, keyed, "keyed", rows, asIs).seconds, 2.0));
    for (const std::string& path : {plain.ours, plain.sqlite}) {
      std::filesystem::remove(copyOf(path));
    }
  }
}

void joinCase(Context& context) {
  for (const bool keyed : {false, true}) {
    const std::string kind = keyed ? ".keyed." : ".";
    for (const int64_t full : {1000, 10000, 30000}) {
      const int64_t rows = context.amount(full);
      const FilePair files = joinFiles(context, rows, 2, keyed);
      for (const std::string work : {"join.int", "join.text"})
        context.results.add(ratioFigure(work + kind + std::to_string(rows), measure(context, files, work, rows, asIs).seconds, 2.0));
    }
    for (const int64_t full : {300, 1000, 10000}) {
      const int64_t rows = context.amount(full);
      const FilePair files = joinFiles(context, rows, 3, keyed);
      context.results.add(
          ratioFigure("join.three" + kind + std::to_string(rows), measure(context, files, "join.three", rows, asIs).seconds, 2.0));
    }
  }
}

void keyCase(Context& context) {
  std::vector<int64_t> sizes = {context.amount(10000), context.amount(100000)};
  if (context.options.million) sizes.push_back(context.amount(1000000));
  for (const int64_t rows : sizes) {
    const std::string size = "." + std::to_string(rows);
    const FilePair keyed = statementFiles(context, rows, true);
    for (const std::string work : {"key.equal", "key.range", "order.key"})
      context.results.add(ratioFigure(work + size, measure(context, keyed, work, rows, asIs).seconds, 2.0));
    for (const std::string work : {"key.update", "key.delete"})
      context.results.add(ratioFigure(work + size, measure(context, keyed, work, rows, freshCopy).seconds, 2.0));
    for (const std::string& path : {keyed.ours, keyed.sqlite})
      std::filesystem::remove(copyOf(path));
  }
}

void statementMemoryCase(Context& context) {
  for (const int64_t rows : statementSizes(context)) {
    const std::string size = "." + std::to_string(rows);
    const FilePair plain = statementFiles(context, rows, false);
    context.results.add(memoryFigure("order.memory" + size, measure(context, plain, "order", rows, asIs).megabytes));
    context.results.add(memoryFigure("group.memory" + size, measure(context, plain, "group", rows, asIs).megabytes));
    const FilePair loaded = {context.path("load.rdb"), context.path("load.sqlite")};
    const auto newFile = [](const std::string& path) {
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
      return path;
    };
    context.results.add(memoryFigure("load.memory" + size, measure(context, loaded, "load", rows, newFile).megabytes));
    const std::string tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "clipnest-db").string();
    const Medians printed = alternate(
        context.options.rounds, [&] { return peakOfCommand({tool, plain.ours, "select * from t"}); },
        [&] { return peakOfCommand({"sqlite3", plain.sqlite, "select * from t"}); });
    context.results.add(memoryFigure("select.tool.memory" + size, printed));
  }
}

}  // namespace bench
