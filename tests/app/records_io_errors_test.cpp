// Full disks and failing writes under the record model: a workload of saves (one of them a
// chain), updates and deletes runs over the failing file system, once for every k, with the
// k-th write, flush, file extension or file creation failing — once, or from then on as a
// disk that stays full. The operation whose commit failed reports it with the engine's
// error, and after the program has let go of the file, the next opening finds exactly what
// the file held before that commit.
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "db/Database.h"
#include "recordmodel/RecordModel.h"
#include "shell/AppGlobals.h"
#include "support/Fixture.h"
#include "support/Records.h"
#include "tests/support/FaultInjection.h"

namespace {

using testsupport::FaultyFileSystem;

std::vector<FileRow> sorted(std::vector<FileRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const FileRow& a, const FileRow& b) { return a.id < b.id; });
  return rows;
}

class IoErrorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::services().now = [] { return QDateTime(QDate(2024, 8, 1), QTime(2, 3, 4)); };
    makeRecordDatabase(base(), {"1", "2", "3", "4"});
  }
  QString base() const { return programPath("base.rdb"); }
  QString path() const { return programPath("work.rdb"); }

  struct Step {
    const char* what;
    std::function<recordmodel::Outcome(shell::AppGlobals&)> run;
  };
  // Saves, updates and deletes as the record window's commands make them.
  static std::vector<Step> workload() {
    const recordmodel::Stamp stamp(QDateTime(QDate(2024, 8, 1), QTime(2, 3, 4)));
    auto save = [stamp](QString page) {
      return [stamp, page](shell::AppGlobals& g) { return recordmodel::savePage(g, page, "keys", stamp); };
    };
    auto update = [stamp](int32_t number, QString page) {
      return [=](shell::AppGlobals& g) { return recordmodel::updateRecord(g, number, page, "new keys", stamp); };
    };
    auto remove = [](int32_t number) { return [=](shell::AppGlobals& g) { return recordmodel::removeRecord(g, number); }; };
    return {{"save 5", save("a short page")},
            {"update 3", update(3, "record three, edited")},
            {"save the chain 6, 7", save(QString(9000, QLatin1Char('x')))},
            {"delete 2", remove(2)},
            {"update 6", update(6, "a segment, edited")},
            {"save 8", save(QStringLiteral("caf\u00e9 \u20ac"))},
            {"delete 4", remove(4)}};
  }

  // Runs the workload on a fresh copy of the base file. With `failing`, stops after the first
  // step that reports a failure and returns its index (its reason joins `told`); stateBefore[i]
  // holds what the file held before step i, and segmentsStored how many records the failed
  // step stored.
  int runWorkload(std::vector<std::vector<FileRow>>& stateBefore, int* segmentsStored) {
    QFile::remove(path());
    EXPECT_TRUE(QFile::copy(base(), path()));
    shell::AppGlobals globals;
    globals.currentDatabase = db::Database::Open(QFile::encodeName(path()).toStdString());
    EXPECT_TRUE(globals.currentDatabase);
    if (!globals.currentDatabase) return -1;
    globals.nextRecordNumber = 5;
    const std::vector<Step> steps = workload();
    int failed = -1;
    for (size_t i = 0; i < steps.size() && failed < 0; ++i) {
      stateBefore.push_back(sorted(fileRows(*globals.currentDatabase)));
      const int32_t numberBefore = globals.nextRecordNumber;
      if (const recordmodel::Outcome outcome = steps[i].run(globals); !outcome) {
        failed = int(i);
        told << outcome.reason();
      }
      *segmentsStored = globals.nextRecordNumber - numberBefore;
    }
    globals.currentCursor.reset();
    globals.currentDatabase.reset();  // the program lets go of the file, the disk still full
    return failed;
  }

  QStringList told;
};

TEST_F(IoErrorTest, EveryFailingWriteFlushExtensionOrCreationIsToldAndLosesNothing) {
  FaultyFileSystem faulty;
  testsupport::ScopedFileSystem installed(faulty);
  // The reference run: what each step leaves.
  std::vector<std::vector<FileRow>> reference;
  int stored = 0;
  ASSERT_EQ(runWorkload(reference, &stored), -1);
  reference.push_back(sorted(fileRows(path())));
  ASSERT_EQ(reference.back().size(), 6u);  // 1, 3, 5, 6, 7, 8
  ASSERT_TRUE(told.isEmpty());

  int cases = 0;
  for (unsigned kind : {FaultyFileSystem::kWrite, FaultyFileSystem::kFlush, FaultyFileSystem::kExtend,
                        FaultyFileSystem::kCreate}) {
    for (bool sticky : {false, true}) {
      for (uint64_t k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << (sticky ? " sticky" : "") << ", failing at " << k);
        faulty.reset();
        faulty.failAt(kind, k, sticky);
        told.clear();
        std::vector<std::vector<FileRow>> before;
        const int failed = runWorkload(before, &stored);
        const bool reached = faulty.hasFailed();
        faulty.reset();
        if (!reached) {
          EXPECT_EQ(failed, -1);
          break;
        }
        ++cases;
        ASSERT_GE(failed, 0) << "a failure was not reported";
        SCOPED_TRACE(workload()[size_t(failed)].what);
        ASSERT_FALSE(told.isEmpty());
        const QString reason = told.last();
        EXPECT_TRUE(reason.contains(" could not be stored! ") || reason.contains(" could not be deleted! "))
            << reason.toStdString();
        // The message ends with the engine's code, which says what became of the commit.
        const QRegularExpressionMatch shown = QRegularExpression("\\(error (\\d+)\\)$").match(reason);
        ASSERT_TRUE(shown.hasMatch()) << reason.toStdString();
        const int code = shown.captured(1).toInt();
        EXPECT_TRUE(code == db::code::kWrite || code == db::code::kWriteClosed || code == db::code::kWriteUncertain) << code;
        // What the file held before the failed commit — the state before the step, and the
        // segments of a chain whose own commits had been made — and what it holds with it.
        const bool chain = failed == 2;
        auto withSegments = [&](int segments) {
          std::vector<FileRow> rows = before[size_t(failed)];
          for (const FileRow& row : reference[size_t(failed) + 1])
            if (std::stoi(row.id) >= 6 && std::stoi(row.id) < 6 + segments) rows.push_back(row);
          return sorted(rows);
        };
        const std::vector<FileRow> expected = chain ? withSegments(stored) : before[size_t(failed)];
        const std::vector<FileRow> withTheCommit = chain ? withSegments(stored + 1) : reference[size_t(failed) + 1];
        const std::vector<FileRow> found = sorted(fileRows(path()));
        if (code == db::code::kWriteUncertain) {
          // The disk stopped just as the commit was made: the file holds one or the other.
          EXPECT_TRUE(found == expected || found == withTheCommit);
        } else {
          EXPECT_EQ(found, expected);
        }
        EXPECT_FALSE(QFile::exists(path() + "-journal"));
      }
    }
  }
  EXPECT_GT(cases, 60);
}

}  // namespace
