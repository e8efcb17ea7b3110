// The repair offered for a database file left in the middle of a change (see Repair.h).
#include "chooser/Repair.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "db/Database.h"
#include "db/Repair.h"
#include "ui/FileCopy.h"
#include "ui/FolderItem.h"
#include "ui/Progress.h"
#include "ui/Services.h"

namespace chooser {

namespace {

// Bounds the search for a free name: the plain one first, then those numbered 2 to 99.
constexpr int kMostCopies = 99;
constexpr int kProblemsShown = 5;

// The name of the copy kept before a repair: "notes.rdb (before repair)", then
// "notes.rdb (before repair 2)" and so on.
QString repairCopyName(const QString& databaseName, int attempt) {
  if (attempt <= 1) return databaseName + QStringLiteral(" (before repair)");
  return databaseName + QStringLiteral(" (before repair %1)").arg(attempt);
}

// Copies the file into a new entry beside it, written by name (db/SafeFiles.h): flushed to the
// disk with its folder, its holes kept; never replaces an entry. The copy's item, or nil with
// the reason. A large file's copy shows its progress, the windows painted meanwhile.
std::shared_ptr<ui::FolderItem> copyAside(const ui::FolderItem& file, QString* reason) {
  const int source = ::open(file.NativePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return *reason = QString::fromLocal8Bit(std::strerror(errno)), nullptr;
  const auto folder = file.Parent();
  std::shared_ptr<ui::FolderItem> made;
  ui::Progress(QStringLiteral("Clipnest is keeping a copy of %1!").arg(file.Name()))
      .whileRunning([&](const ui::Progress::Told& told) {
        for (int attempt = 1; attempt <= kMostCopies && !made && reason->isEmpty(); ++attempt) {
          const auto copy = folder->Child(repairCopyName(file.Name(), attempt));
          const db::FileOutcome copied = db::writeNewFileByName(copy->NativePath(), [&](int to) {
            return ui::copyFileBytes(source, to, std::numeric_limits<off_t>::max(), told);
          });
          if (copied) made = copy;
          else if (copied.refusal == db::FileRefusal::Failed) *reason = QString::fromStdString(copied.message);
          // any other refusal: the name is taken (made by someone else just now, perhaps); the next one
        }
      });
  ::close(source);
  if (!made && reason->isEmpty()) *reason = QStringLiteral("every name for it is taken");
  return made;
}

// Seven problems give five lines and "(and 2 more)"; exactly five give no extra line. The carriage
// return matches the line breaks of the messages here.
QString problemList(const std::vector<std::string>& problems) {
  QStringList lines;
  for (size_t i = 0; i < problems.size() && int(i) < kProblemsShown; ++i)
    lines << QString::fromStdString(problems[i]);
  if (int(problems.size()) > kProblemsShown)
    lines << QStringLiteral("(and %1 more)").arg(problems.size() - kProblemsShown);
  return lines.join(QLatin1Char('\r'));
}

}  // namespace

bool offerRepair(const ui::FolderItem& file) {
  const QString name = file.Name();
  if (!ui::Question(QStringLiteral("\"%1\" was left in the middle of a change by a program that "
                                   "stopped, and cannot be opened as it is.\r\rClipnest can try to "
                                   "repair it: it first keeps a copy of the file as it is now, then "
                                   "checks the file and opens it only if the check finds it "
                                   "sound. Repair it?")
                        .arg(name),
                    QStringLiteral("Repair!"), QStringLiteral("Cancel!")))
    return false;
  QString reason;
  const auto copy = copyAside(file, &reason);
  if (!copy) {
    ui::Message(QStringLiteral("\"%1\" was not repaired: a copy of it could not be made (%2). "
                               "Nothing was changed.")
                    .arg(name, reason));
    return false;
  }
  const db::RepairOutcome outcome =
      db::RepairInterruptedTransaction(file.NativePath(), copy->NativePath());
  if (outcome.repaired) {
    ui::Message(QStringLiteral("\"%1\" was repaired. The file as it was before is kept as \"%2\".")
                    .arg(name, copy->Name()));
    return true;
  }
  if (!outcome.fileChanged) copy->Delete();  // the file is as it was: the copy is not needed
  if (!outcome.problems.empty()) {
    ui::Message(QStringLiteral("\"%1\" was not repaired: the check found it damaged, and it was "
                               "left as it was.\r%2")
                    .arg(name, problemList(outcome.problems)));
  } else if (outcome.fileChanged) {
    ui::Message(QStringLiteral("\"%1\" could not be repaired (%2). The file as it was before is "
                               "kept as \"%3\".")
                    .arg(name, QString::fromStdString(outcome.error), copy->Name()));
  } else {
    ui::Message(QStringLiteral("\"%1\" could not be repaired (%2). Nothing was changed.")
                    .arg(name, QString::fromStdString(outcome.error)));
  }
  return false;
}

}  // namespace chooser
