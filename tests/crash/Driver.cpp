// crash_test [--trials N] [--seed S]: the crash test. Each trial starts the crash child on a
// database file, kills it with SIGKILL at a random moment — while it starts and opens the
// file, or while it saves, updates and deletes records, often inside a commit — and then
// opens the file as the next program run would: it must open (an interrupted commit is
// finished or rolled back from its journal), pass the structural check, hold every record
// whose operation had returned and no half-written one. The file carries over from trial to
// trial and is made anew every kTrialsPerFile trials.
//
// The number of trials is 200, or CLIPNEST_CRASH_TRIALS, or --trials. Exits 0 when every
// trial found the file as it should be; on a problem it stops and keeps the file.
//
// crash_test --child PATH SEED FD is the child itself (Child.h).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Child.h"
#include "Ledger.h"
#include "Protocol.h"
#include "db/pagestore/Checksum.h"
#include "db/pagestore/Format.h"
#include "db/pagestore/Journal.h"
#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "shell/AppGlobals.h"
#include "shell/Maker.h"
#include "shell/TimeStamp.h"

namespace crash {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTrialsPerFile = 25;

struct Figures {
  int trials = 0;
  int killedStarting = 0;     // before the child had opened the file and found its numbers
  int killedInCommit = 0;     // the journal beside the file was a commit's own: a commit had begun
  int killedWritingPages = 0; // and some of the commit's pages were in the file already
  int killedInOperation = 0;  // an operation was announced and had not returned
  uint64_t rowsChecked = 0;
};

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::array<uint8_t, db::format::kHeaderSize> fileHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<uint8_t, db::format::kHeaderSize> header = {};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  return header;
}

// The journal of a commit under way records the header the file has (the header after it is
// written last); the one kept beside an open file between commits records an older header.
// *writingPages: some page of the file holds the image the commit writes already.
bool commitBegun(const std::string& path, bool* writingPages) {
  *writingPages = false;
  std::unique_ptr<db::pagestore::File> journal, database;
  db::pagestore::FileSystem& fs = db::pagestore::posixFileSystem();
  if (!fs.open(db::pagestore::journalPathFor(path), db::pagestore::OpenMode::ReadOnly, journal)) return false;
  bool complete = false;
  db::pagestore::JournalHeader recorded;
  if (!db::pagestore::readJournalHeader(*journal, &complete, &recorded) || !complete) return false;
  if (std::memcmp(fileHeader(path).data(), recorded.header, sizeof recorded.header) != 0) return false;
  std::vector<db::pagestore::PageChecksum> sums;
  if (!db::pagestore::readJournalChecksums(*journal, recorded, &sums, &complete) || !complete ||
      !fs.open(path, db::pagestore::OpenMode::ReadOnly, database))
    return true;
  std::vector<uint8_t> image(db::format::kPageSize);
  for (const db::pagestore::PageChecksum& sum : sums) {
    size_t got = 0;
    if (database->readAt(db::format::pageOffset(sum.page), image.data(), image.size(), &got) && got == image.size() &&
        db::pagestore::pageChecksum(0, image.data(), image.size()) == sum.sum)
      *writingPages = true;
  }
  return true;
}

// A new database as "New!" makes it: the record table and record one.
bool makeDatabase(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(db::pagestore::journalPathFor(path));
  shell::AppGlobals globals;
  globals.currentDatabase = db::Database::Create(path);
  return globals.currentDatabase && recordmodel::createRecordTable(globals).done() &&
         recordmodel::writeRecordOne(globals, shell::takeStamp(globals), shell::makerWebSite).done();
}

// Opens the file as the next run would and reads what it holds; false with the reason when
// it does not open, is not sound, or keeps its journal.
bool readFile(const std::string& path, StoredRows* rows, std::string* problem) {
  db::OpenError error;
  auto database = db::Database::Open(path, &error);
  if (!database) return *problem = "the file does not open: " + error.message + ": " + error.detail, false;
  if (fileExists(db::pagestore::journalPathFor(path)))
    return *problem = "the journal is still beside the file after opening", false;
  std::vector<std::string> found = database->Check();
  if (!found.empty()) return *problem = "the structural check finds: " + found.front(), false;
  auto cursor = database->SQLSelect("Select * from allpagestore");
  if (!cursor) return *problem = "the records cannot be read: " + database->ErrorMessage(), false;
  rows->clear();
  for (; !cursor->eof(); cursor->MoveNext()) {
    std::string id = cursor->Field("id")->StringValue();
    rows->emplace_back(id, rowHash(id, cursor->Field("TEXT")->StringValue(), cursor->Field("URL")->StringValue(),
                                   cursor->Field("DATE")->StringValue()));
  }
  return true;
}

class Trial {
 public:
  Trial(const std::string& path, uint32_t seed, Ledger& ledger) : path_(path), seed_(seed), ledger_(ledger) {}

  // Runs the child until the kill; false with the reason when the child told of a fault.
  bool run(std::mt19937& random, Figures& figures, std::string* problem);

 private:
  pid_t start(int* readEnd);
  bool takeLines(std::string* problem);

  const std::string& path_;
  uint32_t seed_;
  Ledger& ledger_;
  std::string buffer_;
  bool ready_ = false;
};

pid_t Trial::start(int* readEnd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string seed = std::to_string(seed_), fd = std::to_string(fds[1]);
    ::execl("/proc/self/exe", "crash_test", "--child", path_.c_str(), seed.c_str(), fd.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  *readEnd = fds[0];
  return child;
}

bool Trial::takeLines(std::string* problem) {
  for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!ledger_.take(line, problem)) return false;
    if (line.rfind("ready ", 0) == 0) ready_ = true;
  }
  return true;
}

bool Trial::run(std::mt19937& random, Figures& figures, std::string* problem) {
  int pipe = -1;
  pid_t child = start(&pipe);
  if (child < 0) return *problem = "the child cannot be started", false;
  // One kill in five is aimed at the first moments, while the child starts and opens the
  // file (and may be putting it back from its journal); the others land while it works.
  const bool early = random() % 5 == 0;
  auto deadline = Clock::now() + std::chrono::microseconds(random() % 30000);
  const auto working = std::chrono::microseconds(random() % 250000);
  bool ok = true, ended = false;
  while (ok && !ended) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if ((early || ready_) && left <= 0) break;
    pollfd wait{pipe, POLLIN, 0};
    if (::poll(&wait, 1, (early || ready_) ? int(left) : 10000) == 0) {
      if (!early && !ready_) ok = false, *problem = "the child did not get ready";
      continue;
    }
    char chunk[4096];
    ssize_t n = ::read(pipe, chunk, sizeof chunk);
    if (n <= 0) {
      ended = true;
      break;
    }
    bool wasReady = ready_;
    buffer_.append(chunk, size_t(n));
    ok = takeLines(problem);
    if (!wasReady && ready_ && !early) deadline = Clock::now() + working;
  }
  ::kill(child, SIGKILL);
  char chunk[4096];
  for (ssize_t n; ok && (n = ::read(pipe, chunk, sizeof chunk)) > 0;) {
    buffer_.append(chunk, size_t(n));
    ok = takeLines(problem);
  }
  ::close(pipe);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (ok && ended && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
    ok = false, *problem = "the child ended by itself (status " + std::to_string(status) + ")";
  if (!ready_) ++figures.killedStarting;
  if (ledger_.operationInFlight()) ++figures.killedInOperation;
  return ok;
}

int drive(int trials, uint32_t seed) {
  char pattern[] = "/tmp/clipnest-crash-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (!folder) return std::perror("mkdtemp"), 1;
  const std::string path = std::string(folder) + "/crash.rdb";
  std::mt19937 random(seed);
  Ledger ledger;
  Figures figures;
  const auto began = Clock::now();
  std::string problem;
  for (int trial = 0; trial < trials; ++trial) {
    StoredRows rows;
    if (trial % kTrialsPerFile == 0) {
      if (!makeDatabase(path) || !readFile(path, &rows, &problem)) {
        std::fprintf(stderr, "crash_test: cannot make the database in %s: %s\n", folder, problem.c_str());
        return 1;
      }
      ledger.reset(rows);
    }
    bool ok = Trial(path, seed + uint32_t(trial), ledger).run(random, figures, &problem);
    if (ok) {
      bool writingPages = false;
      figures.killedInCommit += commitBegun(path, &writingPages);
      figures.killedWritingPages += writingPages;
      ok = readFile(path, &rows, &problem);
    }
    if (ok) {
      std::vector<std::string> problems = ledger.settle(rows);
      if (!problems.empty()) ok = false, problem = problems.front() + (problems.size() > 1 ? " (and more)" : "");
      figures.rowsChecked += rows.size();
    }
    ++figures.trials;
    if (!ok) {
      std::fprintf(stderr, "crash_test: trial %d (seed %u): %s\nThe file is kept in %s\n", trial,
                   seed + uint32_t(trial), problem.c_str(), folder);
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf(
      "%d trials in %.1f s: %llu operations returned before their kill; kills while starting or opening: %d, "
      "during an operation: %d, inside a commit (its journal beside the file): %d, while its pages were written: "
      "%d; %llu records checked; no problem found\n",
      figures.trials, seconds, static_cast<unsigned long long>(ledger.operationsDone()), figures.killedStarting,
      figures.killedInOperation, figures.killedInCommit, figures.killedWritingPages,
      static_cast<unsigned long long>(figures.rowsChecked));
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace crash

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    return crash::runChild(argv[2], uint32_t(std::strtoul(argv[3], nullptr, 10)), std::atoi(argv[4]));
  int trials = 200;
  if (const char* fromEnvironment = std::getenv("CLIPNEST_CRASH_TRIALS")) trials = std::atoi(fromEnvironment);
  uint32_t seed = uint32_t(std::random_device()());
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--trials") == 0) trials = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
  }
  std::printf("crash_test: %d trials, seed %u\n", trials, seed);
  return crash::drive(trials, seed);
}
