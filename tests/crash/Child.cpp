// The crash child (see Child.h). Pages are random text with CR LF line ends, as the page
// field reports them, with accented letters, a currency sign and characters beyond the
// basic plane among plain words; one save in eight is long enough to become a chain.
#include "Child.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <random>
#include <vector>

#include "Protocol.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/Segments.h"
#include "shell/AppGlobals.h"
#include "shell/ListingView.h"
#include "shell/TimeStamp.h"
#include "tests/support/FaultInjection.h"
#include "ui/ListBox.h"
#include "ui/Services.h"
#include "ui/Window.h"

namespace crash {
namespace {

using testsupport::FaultyFileSystem;

class Reporter {
 public:
  explicit Reporter(int fd) : fd_(fd) {}
  // Sends the lines in one write, so that a kill never splits an announcement.
  void send(const std::string& lines) const {
    for (size_t done = 0; done < lines.size();) {
      ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
      if (n <= 0) ::_exit(0);  // the driver is gone
      done += size_t(n);
    }
  }

 private:
  int fd_;
};

std::string announcement(const char* kind, const std::vector<recordmodel::PageRecord>& rows) {
  std::string lines = std::string(kind) + "\n";
  for (const recordmodel::PageRecord& record : rows) {
    const recordmodel::RecordRow& row = record.row;
    lines += "row " + row.id.toStdString() + " " +
             rowHash(row.id.toStdString(), row.text.toStdString(), row.keywords.toStdString(), row.date.toStdString()) +
             "\n";
  }
  return lines + "end\n";
}

class Workload {
 public:
  Workload(uint32_t seed, int pipeFd) : random_(seed), report_(pipeFd) {}

  int run(const std::string& path);

 private:
  QString words(int characters);
  int32_t someRecord();  // an existing record other than record one; 0 when there is none
  // Reports an operation's outcome: done, or failed with its reason.
  bool finished(const recordmodel::Outcome& outcome);
  // Reports a read that failed as the window would tell it; the driver stops at it.
  void check(const recordmodel::Outcome& outcome);
  void listRecordNumbers();
  void save();
  void update();
  void remove();

  std::mt19937 random_;
  Reporter report_;
  shell::AppGlobals globals_;
  ui::ListBox* idlist1_ = nullptr;
  ui::ListBox* idlist2_ = nullptr;
  std::vector<int32_t> numbers_;  // the records other than record one
};

QString Workload::words(int characters) {
  static const QString pieces[] = {"page ", "record ", "caf\u00e9 ", "\u20ac12 ", "na\u00efve ",
                                   QString::fromUtf8("\xF0\x9F\x93\x9D "), "keys ", "\r\n", "clip ", "nest "};
  QString text;
  while (text.size() < characters) text += pieces[random_() % std::size(pieces)];
  return text;
}

int32_t Workload::someRecord() {
  return numbers_.empty() ? 0 : numbers_[random_() % numbers_.size()];
}

void Workload::check(const recordmodel::Outcome& outcome) {
  if (!outcome) report_.send("failed message: " + QString(outcome.reason()).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString() + "\n");
}

bool Workload::finished(const recordmodel::Outcome& outcome) {
  report_.send(outcome ? "done\n" : "failed\n");
  check(outcome);
  return outcome.done();
}

void Workload::listRecordNumbers() {
  const auto listing = recordmodel::listRecordNumbers(globals_);
  shell::showListing(*idlist2_, listing.value);
  check(listing.outcome);
}

// As "Save Record!": the page stored, the last record read back, the numbers listed.
void Workload::save() {
  const bool chain = random_() % 8 == 0;
  const QString page = words(chain ? 7600 + int(random_() % 9000) : 20 + int(random_() % 3000));
  const QString keywords = words(int(random_() % 40)).remove(QStringLiteral("\r\n"));
  const recordmodel::Stamp stamp = shell::takeStamp(globals_);
  const int32_t first = globals_.nextRecordNumber;
  std::vector<recordmodel::PageRecord> rows;
  if (auto one = recordmodel::singleRecord(page, first, keywords, stamp, recordmodel::StampWord::Saved))
    rows.push_back(*one);
  else
    rows = recordmodel::splitPage(page, first, keywords, stamp);
  report_.send(announcement("save", rows));
  globals_.pageText = page;
  globals_.keywordText = keywords;
  const bool stored = finished(recordmodel::savePage(globals_, page, keywords, stamp));
  for (int32_t number = first; number < globals_.nextRecordNumber; ++number) numbers_.push_back(number);
  if (stored) check(recordmodel::readRecord(globals_, globals_.nextRecordNumber - 1).outcome);
  listRecordNumbers();
}

// As "Update Record!" on a record that was double-clicked: a page that fits one record.
void Workload::update() {
  const int32_t number = someRecord();
  if (number == 0) return save();
  check(recordmodel::readRecord(globals_, number).outcome);
  const QString page = words(10 + int(random_() % 3000));
  const QString keywords = words(int(random_() % 30)).remove(QStringLiteral("\r\n"));
  const recordmodel::Stamp stamp = shell::takeStamp(globals_);
  const auto record = recordmodel::singleRecord(page, number, keywords, stamp, recordmodel::StampWord::Updated);
  if (!record) return save();  // too many bytes for one row: the update would make a chain
  report_.send(announcement("update", {*record}));
  const bool stored = finished(recordmodel::updateRecord(globals_, number, page, keywords, stamp));
  if (stored) check(recordmodel::readRecord(globals_, number).outcome);
  listRecordNumbers();
}

// As "Delete Current Record!" after "Continue!".
void Workload::remove() {
  const int32_t number = someRecord();
  if (number == 0) return save();
  report_.send("delete\nrow " + std::to_string(number) + " " + std::string(kGone) + "\nend\n");
  const bool removed = finished(recordmodel::removeRecord(globals_, number));
  if (removed) std::erase(numbers_, number);
  listRecordNumbers();
}

int Workload::run(const std::string& path) {
  ui::Window window(QStringLiteral("crash"), {400, 300}, QColor(Qt::white), ui::Frame::Document);
  idlist1_ = new ui::ListBox(window, {"idlist1", {0, 0, 100, 100}}, {.hasHeading = true});
  idlist2_ = new ui::ListBox(window, {"idlist2", {100, 0, 100, 100}}, {.hasHeading = true});
  db::OpenError error;
  globals_.currentDatabase = db::Database::Open(path, &error);
  if (!globals_.currentDatabase) {
    report_.send("failed the database does not open: " + error.detail + "\n");
    return 1;
  }
  const auto found = recordmodel::findNextRecordNumber(globals_);
  shell::showListing(*idlist1_, found.value);
  if (!found.outcome) {
    report_.send("failed the record numbers cannot be found: " + found.outcome.reason().toStdString() + "\n");
    return 1;
  }
  for (int row = 1; row < idlist1_->ListCount(); ++row) {
    const int32_t number = idlist1_->Cell(row, 0).toInt();
    if (number > 1) numbers_.push_back(number);
  }
  report_.send("ready " + std::to_string(globals_.nextRecordNumber) + "\n");
  for (;;) {
    const uint32_t choice = random_() % 100;
    if (choice < 60)
      save();
    else if (choice < 88)
      update();
    else
      remove();
  }
}

}  // namespace

int runChild(const std::string& path, uint32_t seed, int pipeFd) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The runtime wants a private folder of its own; the database's folder is one.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", QFileInfo(QString::fromStdString(path)).absolutePath().toLocal8Bit());
  int argc = 1;
  char name[] = "crash_child";
  char* argv[] = {name, nullptr};
  QApplication runtime(argc, argv);

  std::mt19937 pauses(seed ^ 0x9e3779b9u);
  FaultyFileSystem pausing;  // never fails; only pauses
  pausing.setBeforeChange([&pauses](FaultyFileSystem::Operation) {
    if (pauses() % 2) ::usleep(pauses() % 500);
  });
  testsupport::ScopedFileSystem installed(pausing);

  Reporter report(pipeFd);
  ui::Services& services = ui::services();
  services.yield = [] {};
  services.message = [&report](const QString& text) {
    report.send("failed message: " + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString() + "\n");
  };
  int tick = 0;
  services.now = [seed, &tick] {
    return QDateTime(QDate(2024, 8, 1), QTime(0, 0)).addSecs(qint64(seed % 100000) * 60 + tick++);
  };
  return Workload(seed, pipeFd).run(path);
}

}  // namespace crash
