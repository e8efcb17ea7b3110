// Work on a database opened anew; see Fresh.h.
#include "Fresh.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "Child.h"
#include "Sqlite.h"
#include "Work.h"
#include "db/Database.h"
#include "db/pagestore/Limits.h"

namespace bench {

// Measures both engines on files opened anew in every round, and compares what they found before
// any figure is returned. The timed functions store their findings in variables outside the
// rounds, so each round overwrites the last and the comparison after alternate() sees the final
// one. Peak memory goes the same way, except that each round starts a child, which runs
// memoryChild() and hands its findings back as printed text.
void cacheAsReadFromDisk(const FilePair& files) {
  rereadIntoSystemCache(files.ours);
  rereadIntoSystemCache(files.sqlite);
}

Medians listFresh(Context& context, const FilePair& files, int64_t count, bool fromDisk) {
  NextNumber ours, theirs;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        // Dropped before the clock starts, so the time holds the reads from the disk but not the
        // work of emptying the cache.
        if (fromDisk) dropFromSystemCache(files.ours);
        return seconds([&] {
          // The database is local to the timed function, so its destruction counts towards the
          // time, as does that of the SqliteFile on the other side.
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ours = ourNextNumber(*database);
        });
      },
      [&] {
        if (fromDisk) dropFromSystemCache(files.sqlite);
        return seconds([&] {
          SqliteFile file(files.sqlite);
          theirs = sqliteNextNumber(file);
        });
      });
  // Agreement alone is not enough: a file of 1,000 records must also give 1001 as the next number.
  require(ours == theirs && ours.next == count + 1,
          "list: next record number " + std::to_string(ours.next) + " from " + std::to_string(ours.rows) +
              " ids against SQLite's " + std::to_string(theirs.next) + " from " + std::to_string(theirs.rows));
  return medians;
}

Medians listFromDiskAgainstCat(Context& context, const FilePair& files, int64_t count) {
  NextNumber ours;
  uint64_t catBytes = 0;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        dropFromSystemCache(files.ours);
        return seconds([&] {
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ours = ourNextNumber(*database);
        });
      },
      [&] {
        dropFromSystemCache(files.ours);
        return seconds([&] {
          const int descriptor = ::open(files.ours.c_str(), O_RDONLY | O_CLOEXEC);
          require(descriptor >= 0, "cannot open " + files.ours);
          ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);  // as cat asks
          std::vector<char> buffer(128 << 10);
          catBytes = 0;
          for (ssize_t got; (got = ::read(descriptor, buffer.data(), buffer.size())) > 0;) catBytes += uint64_t(got);
          ::close(descriptor);
        });
      });
  require(ours.next == count + 1 && catBytes == std::filesystem::file_size(files.ours),
          "list.disk against cat: next record number " + std::to_string(ours.next) + ", " + std::to_string(catBytes) +
              " bytes read");
  return medians;
}

Medians firstSearchFresh(Context& context, const FilePair& files) {
  const QString words = QString::fromLatin1(DataSet::searchWord());
  std::vector<recordmodel::SearchHit> ours;
  std::vector<recordmodel::SearchHit> theirs;
  NextNumber ourNext, theirNext;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        return seconds([&] {
          auto database = db::Database::Open(files.ours);
          require(database != nullptr, "cannot open " + files.ours);
          ourNext = ourNextNumber(*database);
          ours = ourSearch(*database, words);
        });
      },
      [&] {
        return seconds([&] {
          SqliteFile file(files.sqlite);
          matchOurCache(file);
          theirNext = sqliteNextNumber(file);
          theirs = sqliteSearch(file, DataSet::searchWord());
        });
      });
  const std::vector<recordmodel::SearchHit>& expected = theirs;
  require(ourNext == theirNext && !expected.empty() && ours == expected,
          "first search: ours found " + digest(ours) + ", SQLite's rows give " + digest(expected));
  return medians;
}

namespace {

// Opens, lists and searches the file at path (side "ours" or "sqlite") and prints what it found;
// SQLite with a page cache of our cache's size when `matchCache`.
void openListAndSearch(const std::string& side, const std::string& path, bool matchCache) {
  const QString words = QString::fromLatin1(DataSet::searchWord());
  NextNumber next;
  std::vector<recordmodel::SearchHit> hits;
  if (side == "ours") {
    auto database = db::Database::Open(path);
    require(database != nullptr, "cannot open " + path);
    next = ourNextNumber(*database);
    hits = ourSearch(*database, words);
  } else {
    SqliteFile file(path);
    if (matchCache) matchOurCache(file);
    next = sqliteNextNumber(file);
    hits = sqliteSearch(file, DataSet::searchWord());
  }
  std::printf("next %d of %lld ids, %s\n", int(next.next), static_cast<long long>(next.rows), digest(hits).c_str());
}

constexpr char kSecondsLine[] = "seconds: ";

// Threads spinning on every core of the machine while it lives.
class BusyCores {
 public:
  BusyCores() {
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
      spinners_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (std::thread& spinner : spinners_) spinner.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> spinners_;
};

}  // namespace

int memoryChild(const std::string& side, const std::string& path) {
  openListAndSearch(side, path, false);
  printPeakMemory();
  return 0;
}

int firstSearchChild(const std::string& side, const std::string& path) {
  const double taken = seconds([&] { openListAndSearch(side, path, true); });
  std::printf("%s%.9f\n", kSecondsLine, taken);
  printPeakMemory();
  return 0;
}

namespace {

// Runs a child of ours that times its own work: the time it tells, and in `found` what it
// printed before.
double timedChild(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher,
                  std::string& found) {
  ChildRun run = runChild(arguments, launcher);
  const size_t line = run.output.rfind(kSecondsLine);
  require(line != std::string::npos, "child " + arguments.front() + " did not tell its time");
  found = run.output.substr(0, line);
  return std::stod(run.output.substr(line + std::strlen(kSecondsLine)));
}

}  // namespace

Medians firstSearchInChild(Context& context, const FilePair& files, const std::vector<std::string>& launcher,
                           bool busy) {
  std::string ours, theirs;
  std::optional<BusyCores> spinning;
  if (busy) spinning.emplace();
  const Medians medians = alternate(
      context.options.rounds, [&] { return timedChild({"first", "ours", files.ours}, launcher, ours); },
      [&] { return timedChild({"first", "sqlite", files.sqlite}, launcher, theirs); });
  require(ours == theirs, "first search: ours found " + ours + "SQLite's " + theirs);
  return medians;
}

int crossoverChild(const std::string& scan, const std::string& when, const std::string& path) {
  db::Limits limits = db::limits();
  if (scan == "threads")
    limits.scanLeavesForThreads = limits.scanLeavesForNewThreads = 0;
  else
    limits.scanThreads = 1;
  db::setLimits(limits);
  if (when == "again") {
    // The same work once before, untimed, its lines not printed: the threads are started and
    // the file's pages were mapped once, as for a user's next file.
    std::fflush(stdout);
    const int out = ::dup(STDOUT_FILENO), nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    openListAndSearch("ours", path, true);
    std::fflush(stdout);
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
    ::close(nowhere);
  }
  return firstSearchChild("ours", path);
}

Medians threadsAgainstAlone(Context& context, const std::string& path, bool again) {
  std::string threaded, alone;
  const std::string when = again ? "again" : "first";
  const Medians medians = alternate(
      context.options.rounds, [&] { return timedChild({"crossover", "threads", when, path}, {}, threaded); },
      [&] { return timedChild({"crossover", "alone", when, path}, {}, alone); });
  require(threaded == alone, "crossover: with threads " + threaded + "alone " + alone);
  return medians;
}

// alternate() takes the medians of whatever numbers it is given; here they are megabytes, not
// seconds.
Medians peakMemoryFresh(Context& context, const FilePair& files) {
  std::string ours, theirs;
  const Medians medians = alternate(
      context.options.rounds,
      [&] {
        const ChildRun run = runChild({"memory", "ours", files.ours});
        ours = run.output;
        return run.peakMegabytes;
      },
      [&] {
        const ChildRun run = runChild({"memory", "sqlite", files.sqlite});
        theirs = run.output;
        return run.peakMegabytes;
      });
  require(ours == theirs, "memory: ours found " + ours + "SQLite's " + theirs);
  return medians;
}

Figure memoryFigure(const std::string& name, const Medians& megabytes) {
  // The limit is also written out in the target text below, and the two must change together. Only
  // our side is judged; a peak of 64.3 misses although it is printed as 64 MB.
  constexpr double kLimitMegabytes = 64;
  return {name, megabytes.ours, megabytes.sqlite, "MB", "≤ 64 MB", megabytes.ours <= kLimitMegabytes};
}

}  // namespace bench
