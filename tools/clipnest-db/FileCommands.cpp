// The tool's dot commands on files beside the database: .export FORMAT PATH, .import PATH...
// and .backups [keep N]; see Shell.h, Export.h, Import.h and Backups.h.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "Backups.h"
#include "Export.h"
#include "Import.h"
#include "Interrupt.h"
#include "JsonText.h"
#include "Shell.h"
#include "Words.h"
#include "recordmodel/Chains.h"
#include "recordmodel/RecordModel.h"

namespace clipnest_db {

namespace {

// Carries out three dot commands as Shell methods: each parses its argument text, hands the work
// to listBackups, writeExport or importFiles, and reports the outcome. Wrong arguments and
// failures go to writeError with an early return, so a result is written only when the work as a
// whole went through. The backup list is answered through writeResult, while export and import
// write to out_ themselves, as one line of JSON when json_ is set and as plain text otherwise.
std::string localTime(const std::timespec& moment) {
  std::tm parts{};
  char text[32];
  localtime_r(&moment.tv_sec, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A count of backups to keep: decimal digits only.
std::optional<uint64_t> countOf(const std::string& text) {
  // Nine digits at most always fit, so stoull cannot throw. "0" is a valid count and keeps no
  // sound backup.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(text);
}

// Whether an export to path goes to the tool's standard output: "-", or a name of the file
// standard output is (/dev/stdout, or the file it was sent to), which is written as the stream
// it is, never replaced.
bool isStandardOutput(const std::string& path) {
  struct stat target {}, output {};
  return path == "-" || (::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
                         target.st_dev == output.st_dev && target.st_ino == output.st_ino);
}

}  // namespace

void Shell::runBackups(const std::string& arguments) {
  std::optional<uint64_t> keep;
  if (!arguments.empty()) {
    const auto words = splitWords(arguments);
    if (words && words->size() == 2 && words->front() == "keep") keep = countOf(words->back());
    // An empty keep here covers every wrong form: words that do not split, a wrong number of them,
    // another word than "keep", or a count that countOf refuses.
    if (!keep) return writeError(kCommandError, "Unknown command .backups " + arguments + " (use .backups or .backups keep N)");
  }
  // With keep set, this call already removes files; the rest only reports it.
  BackupList list = listBackups(path_, database_, keep);
  std::vector<std::string> fields = {"name", "bytes", "changed", "state"};
  if (keep) fields.push_back("action");
  std::vector<std::vector<std::string>> rows;
  for (const Backup& backup : list.backups) {
    rows.push_back({backup.name, std::to_string(backup.bytes), localTime(backup.changed), stateText(backup)});
    // Only sound backups count towards N. With keep 2, the states sound, damaged, sound, sound
    // give kept, left, kept, removed.
    if (keep) rows.back().push_back(backup.removed ? "removed" : backup.state == Backup::State::Sound ? "kept" : "left");
  }
  if (!list.error.empty()) return writeError(kCommandError, list.error);
  writeResult(fields, rows);
}


void Shell::runExport(const std::string& arguments) {
  const auto words = splitWords(arguments);
  const auto format = words && words->size() == 2 ? exportFormat(words->front()) : std::nullopt;
  if (!format) return writeError(kCommandError, "Use .export txt|md|json|csv PATH (quote a PATH with blanks)");
  const std::string& target = words->back();
  const bool toOutput = isStandardOutput(target);
  if (toOutput && *format == ExportFormat::Txt) return writeError(kCommandError, "A txt export is a folder: give its PATH");
  // Looked at before the records are read, so a refusal costs nothing; the writer looks again.
  if (const db::FileOutcome checked = db::checkFileTarget(target); !toOutput && !checked && *format != ExportFormat::Txt)
    return writeError(kCommandError, checked.message);
  const auto rows = recordmodel::readAllRecords(recordState());
  if (!rows.outcome) return writeError(kCommandError, rows.outcome.reason().toStdString());
  const std::vector<recordmodel::StoredPage> pages = recordmodel::pagesOf(rows.value);
  const std::string title = path_.substr(path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/') + 1);
  if (toOutput) {
    out_ << exportText(pages, *format, title) << std::flush;
  } else if (auto error = writeExport(pages, *format, target, title)) {
    return writeError(kCommandError, *error);
  }
  size_t broken = 0;
  for (const auto& page : pages) broken += page.isBroken();
  // Sent to standard output, the export is the output: what was written is told on the error
  // stream instead.
  std::ostream& report = toOutput ? err_ : out_;
  if (json_) {
    report << "{\"ok\":true,\"pages\":" << pages.size() << ",\"records\":" << rows.value.size()
           << ",\"broken\":" << broken << "}\n";
  } else {
    report << pages.size() << " pages of " << rows.value.size() << " records written to "
           << (toOutput ? std::string("standard output") : target);
    if (broken > 0) report << " (" << broken << " of them segments of broken chains)";
    report << '\n';
  }
}

void Shell::runImport(const std::string& arguments) {
  const auto paths = splitWords(arguments);
  if (!paths || paths->empty()) return writeError(kCommandError, "Use .import PATH... (quote a PATH with blanks)");
  if (inputHoldsStatements_ && std::find(paths->begin(), paths->end(), "-") != paths->end())
    return writeError(kCommandError, "Standard input holds the statements: give .import - as an argument");
  // Ctrl-C stops the import before its next file: every file reported stored is in.
  const auto progress = [&](size_t done, size_t all, const std::string& path) {
    if (interrupted()) return false;
    if (progress_) err_ << "\rimporting " << done + 1 << " of " << all << ": " << path << "\x1b[K" << std::flush;
    return true;
  };
  const ImportResult result = importFiles(recordState(), *paths, progress);
  if (progress_) err_ << "\r\x1b[K" << std::flush;
  if (!result.error.empty()) return writeError(kCommandError, result.error);
  size_t stored = 0, records = 0;
  for (const ImportedFile& file : result.files) {
    stored += file.skipped.empty();
    records += file.records.size();
    if (!file.skipped.empty()) failed_ = true;  // not everything came in: a script can tell
  }
  if (!result.next.empty()) failed_ = true;
  if (json_) {
    std::string storedList, skippedList;
    for (const ImportedFile& file : result.files) {
      if (file.skipped.empty()) {
        std::string numbers;
        for (int32_t number : file.records) numbers += (numbers.empty() ? "" : ",") + std::to_string(number);
        storedList += std::string(storedList.empty() ? "" : ",") + "{\"file\":" + jsonString(file.path) + ",\"records\":[" + numbers + "]}";
      } else {
        skippedList += std::string(skippedList.empty() ? "" : ",") + "{\"file\":" + jsonString(file.path) +
                       ",\"reason\":" + jsonString(file.skipped) + "}";
      }
    }
    out_ << "{\"stored\":[" << storedList << "],\"skipped\":[" << skippedList << "]"
         << (result.next.empty() ? "" : ",\"interrupted\":{\"next\":" + jsonString(result.next) + "}") << "}\n";
    return;
  }
  out_ << "stored " << stored << " of " << result.all << " files as " << records << " records";
  if (!result.next.empty()) out_ << "; interrupted, the next is " << result.next;
  out_ << '\n';
  for (const ImportedFile& file : result.files) {
    if (!file.skipped.empty()) out_ << "skipped " << file.path << ": " << file.skipped << '\n';
  }
}

}  // namespace clipnest_db
