// Power loss at every step of a workload of commits, a rollback, a close and a reopening, and a
// commit cut short by a failing disk whose recovery at the next opening is cut short in its
// turn. At each changing file operation in turn the power fails: the disk loses what was not
// flushed (all of it, a random part, or nothing) and the last write is torn: in whole sectors,
// with the sector being written garbled, or (the header's) at every byte. After the next
// opening the file must hold exactly what it held before the step that was cut short, or what
// that step was to make, never a mix, and pass the structural check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "db/pagestore/Bytes.h"
#include "db/pagestore/DatabaseFile.h"
#include "db/tree/Check.h"
#include "db/tree/Tree.h"
#include "support/Rows.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using db::pagestore::DatabaseFile;
using testsupport::FaultyFileSystem;
using testsupport::DiskModel;
using testsupport::Tear;
using testsupport::Unflushed;

constexpr const char* kPath = "/power/a.rdb";
constexpr uint32_t kTornHeaderRandomDisks = 6;  // with a random part of the unflushed writes, per byte a header is torn at
using Content = std::map<int32_t, std::string>;  // key → payload of every live row

// The rows of the file; nullopt when they cannot all be read.
std::optional<Content> contentOf(DatabaseFile& file) {
  Content content;
  std::unique_ptr<db::tree::TreeCursor> cursor;
  if (!db::tree::TreeCursor::open(file, dbtest::kTable, {0}, std::nullopt, cursor)) return std::nullopt;
  for (bool found = true;;) {
    if (!cursor->next(&found)) return std::nullopt;
    if (!found) return content;
    content[dbtest::integerOf(cursor->rowImage(), 0)] = dbtest::textOf(cursor->rowImage(), 1);
  }
}

// The workload's state: the open file and the rows each step means to leave.
struct Session {
  FaultyFileSystem& faulty;
  std::unique_ptr<DatabaseFile> file;
  Content content;  // as the last step that finished left it

  void open() {
    db::OpenError error;
    file = DatabaseFile::open(kPath, error);
  }
  void insert(int32_t from, int32_t to, size_t size, Content& intended) {
    for (int32_t key = from; file && key <= to; ++key) {
      std::string payload(size, char('a' + key % 26));
      if (!dbtest::insertKeyed(*file, dbtest::kTable, key, payload)) return;
      intended[key] = payload;
    }
  }
  void remove(int32_t from, int32_t to, Content& intended) {
    std::unique_ptr<db::tree::TreeCursor> cursor;
    if (!file || !db::tree::TreeCursor::open(*file, dbtest::kTable, {0}, std::nullopt, cursor)) return;
    for (bool found = true; cursor->next(&found) && found;) {
      const int32_t key = dbtest::integerOf(cursor->rowImage(), 0);
      if (key < from || key > to) continue;
      if (!cursor->deleteCurrent()) return;
      intended.erase(key);
    }
  }
  void commit() {
    if (file) (void)file->commit();  // its outcome is judged by what the next opening finds
  }
};

// One step: it changes `intended` to what it means the file to hold once it is done. The
// commit of a step that `failsPartWay` saves nothing; the next opening puts the file back.
struct Step {
  const char* what;
  std::function<void(Session&, Content& intended)> run;
  bool failsPartWay = false;
};

std::vector<Step> workload() {
  return {
      {"open", [](Session& r, Content&) { r.open(); }},
      {"grow the file", [](Session& r, Content& c) { r.insert(1, 40, 300, c), r.commit(); }},
      {"grow it more, splitting pages", [](Session& r, Content& c) { r.insert(41, 90, 300, c), r.commit(); }},
      {"rewrite pages", [](Session& r, Content& c) { r.remove(5, 15, c), r.insert(1001, 1010, 500, c), r.commit(); }},
      {"roll back", [](Session& r, Content& c) {
         Content discarded = c;
         r.insert(2001, 2030, 300, discarded), r.remove(20, 25, discarded);
         if (r.file) (void)r.file->rollback();
       }},
      {"one row", [](Session& r, Content& c) { r.insert(3000, 3000, 100, c), r.commit(); }},
      {"close", [](Session& r, Content&) {
         if (r.file) (void)r.file->close();
         r.file.reset();
       }},
      {"reopen, purging deleted rows", [](Session& r, Content& c) {
         r.open();
         if (r.file) r.file->setCacheLimit(2);  // the cache lets purged pages go: the commit makes them again
         if (r.file) (void)contentOf(*r.file);  // every leaf is read, and purged
         r.insert(3001, 3001, 100, c), r.commit();
       }},
      {"a commit the disk fails part-way", [](Session& r, Content& c) {
         r.insert(4001, 4040, 400, c);
         r.faulty.failAt(FaultyFileSystem::kWrite, 3, /*sticky=*/true);
         r.commit();
         r.faulty.failAt(0, 0);
         if (r.file) r.file->abandon();
         r.file.reset();
       }, true},
      {"the opening that puts it back", [](Session& r, Content&) { r.open(); }},
      {"after the recovery", [](Session& r, Content& c) {
         r.insert(5000, 5000, 100, c), r.commit();
         if (r.file) (void)r.file->close();
       }},
  };
}

// What the disk holds after the power fails.
struct Disk {
  Unflushed mode;
  uint32_t seed;
  Tear tear;
  std::string what;
};

// What a step may leave: the content before it, or the one it means to make. The interrupted
// commit is undone by the opening after it, so that opening may leave either as well.
struct Expected {
  uint64_t lastOperation;  // of the step, counted from the start of the workload
  Content before, after;
};

class PowerLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::MemoryFileSystem memory;
    testsupport::ScopedFileSystem installed(memory);
    auto file = dbtest::newDatabase(kPath);
    ASSERT_TRUE(file && file->close());
    base_ = memory.get(kPath);
    // Row IDs from just below a carry into the word's third byte, so that a header write torn
    // inside the word makes a row ID neither the one before nor the one after.
    db::bytes::put32(base_.data() + db::format::kHeaderNextRowId, 0xFFF0);
  }

  // Runs the workload on a fresh copy of the base file until the power fails (or to its end),
  // then lets go of the file. What each step may leave, with the number of its last operation.
  std::vector<Expected> runWorkload(testsupport::MemoryFileSystem& memory, FaultyFileSystem& faulty) {
    memory.put(kPath, base_);
    Session run{faulty, nullptr, {}};
    std::vector<Expected> steps;
    std::optional<Content> interrupted;  // what the commit the disk failed meant to save
    for (const Step& step : workload()) {
      Content intended = run.content;
      step.run(run, intended);
      steps.push_back({faulty.changingCount(), run.content, intended});
      if (step.failsPartWay) {
        interrupted = intended;
        intended = run.content;
      } else if (interrupted) {  // the opening that puts the file back may find the commit whole
        steps.back().after = *interrupted;
        interrupted.reset();
      }
      run.content = intended;
      if (faulty.powerLost()) break;
    }
    if (run.file) run.file->abandon();
    return steps;
  }

  // Every problem the sweep finds, with the cut point and the disk's mode; `ignoredFlushes`
  // names the files whose flushes do nothing, `randomRuns` the runs with a random part of the
  // unflushed writes per cut point.
  std::vector<std::string> sweep(const std::string& ignoredFlushes, uint32_t randomRuns) {
    std::vector<Expected> steps;
    {
      testsupport::MemoryFileSystem memory;
      FaultyFileSystem faulty(memory);
      testsupport::ScopedFileSystem installed(faulty);
      faulty.ignoreFlushesOf(ignoredFlushes);
      steps = runWorkload(memory, faulty);
      db::OpenError error;
      auto file = DatabaseFile::open(kPath, error);
      EXPECT_TRUE(file) << error.detail;
      if (file) {
        EXPECT_EQ(contentOf(*file), steps.back().after) << "the workload without a power loss";
      }
    }
    std::vector<std::string> problems;
    cases_ = 0;
    for (uint64_t cut = 1; cut <= steps.back().lastOperation; ++cut) {
      size_t step = 0;
      while (steps[step].lastOperation < cut) ++step;
      // The power fails with the disk as `disk` says; the write it tears is `tornSize` bytes.
      uint64_t tornSize = 0;
      auto lose = [&](const Disk& disk) {
        testsupport::MemoryFileSystem memory;
        FaultyFileSystem faulty(memory);
        testsupport::ScopedFileSystem installed(faulty);
        faulty.ignoreFlushesOf(ignoredFlushes);
        faulty.losePowerAt(cut, disk.mode, disk.seed, disk.tear);
        runWorkload(memory, faulty);
        ++cases_;
        tornSize = faulty.tornSize();
        std::string where = "power lost at operation " + std::to_string(cut) + " (" + workload()[step].what + "), " + disk.what;
        if (!faulty.powerLost() || !faulty.restart()) return problems.push_back(where + ": the power loss did not happen");
        db::OpenError error;
        auto file = DatabaseFile::open(kPath, error);
        if (!file) return problems.push_back(where + ": the file does not open: " + error.detail);
        std::vector<std::string> damage = db::tree::checkStructure(*file);
        if (!damage.empty()) problems.push_back(where + ": " + damage.front());
        std::optional<Content> found = contentOf(*file);
        if (!found) {
          problems.push_back(where + ": its rows cannot be read");
        } else if (*found != steps[step].before && *found != steps[step].after) {
          problems.push_back(where + ": the file holds " + std::to_string(found->size()) + " rows, neither the " +
                             std::to_string(steps[step].before.size()) + " before nor the " +
                             std::to_string(steps[step].after.size()) + " after");
        }
        file->abandon();
      };
      for (uint32_t variant = 0; variant < 2 + randomRuns; ++variant) {
        const Unflushed mode = variant == 0 ? Unflushed::DropAll : variant == 1 ? Unflushed::KeepAll : Unflushed::KeepRandom;
        lose({mode, variant, {}, "disk variant " + std::to_string(variant)});
      }
      // A disk that garbles the sector it was writing; and a write of the header (the only
      // one shorter than a sector) torn at every byte, its front or its back reaching the disk.
      const uint64_t lastTorn = tornSize;
      for (uint32_t variant = 0; variant < 2 + kTornHeaderRandomDisks; ++variant) {
        const Unflushed mode = variant == 0 ? Unflushed::DropAll : variant == 1 ? Unflushed::KeepAll : Unflushed::KeepRandom;
        const std::string keeps = "disk variant " + std::to_string(variant);
        if (variant < 2) lose({mode, variant, {Tear::Kind::Garbled, 0}, "a sector garbled, " + keeps});
        for (uint64_t at = 1; lastTorn < DiskModel::kSector && at < lastTorn; ++at)
          for (Tear::Kind kind : {Tear::Kind::Front, Tear::Kind::Back})
            lose({mode, variant, {kind, at}, "the write torn at byte " + std::to_string(at) + ", " + keeps});
      }
    }
    return problems;
  }

  std::vector<uint8_t> base_;
  uint64_t cases_ = 0;
};

// 38 disks with a random part of the unflushed writes per cut point, or CLIPNEST_POWER_LOSS_DISKS.
TEST_F(PowerLoss, EveryCutPointLeavesTheStateBeforeOrAfterTheStepItCutShort) {
  const char* disks = std::getenv("CLIPNEST_POWER_LOSS_DISKS");
  std::vector<std::string> problems = sweep("", disks ? uint32_t(std::strtoul(disks, nullptr, 10)) : 38);
  std::printf("%llu power losses\n", static_cast<unsigned long long>(cases_));
  EXPECT_GT(cases_, 1000u);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
}

// The sweep sees a commit that leaves out a flush, of the journal or of the database.
TEST_F(PowerLoss, ACommitThatLeavesOutAFlushIsCaught) {
  for (const char* ignored : {"-journal", ".rdb"}) EXPECT_FALSE(sweep(ignored, 2).empty()) << ignored;
}

}  // namespace
