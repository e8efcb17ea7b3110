// The tool's statement and command runner; see Shell.h.
#include "Shell.h"

#include <cctype>
#include <ctime>
#include <sstream>

#include "Backups.h"
#include "Export.h"
#include "Import.h"
#include "Words.h"
#include "recordmodel/Chains.h"
#include "recordmodel/RecordModel.h"
#include "JsonText.h"
#include "db/Status.h"
#include "TableText.h"

namespace clipnest_db {

namespace {

// Tool errors that are not the engine's (an unknown or incomplete dot command).
constexpr int kCommandError = 1;

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool isSelect(const std::string& statement) {
  // Blanks as the engine reads them: bytes below 0x21 and from 0x80 up (a byte-order mark too).
  size_t start = 0;
  auto blank = [](char c) { return uint8_t(c) < 0x21 || uint8_t(c) >= 0x80; };
  while (start < statement.size() && blank(statement[start])) ++start;
  std::string word;
  for (size_t i = start; i < statement.size() && std::isalpha(uint8_t(statement[i])); ++i) {
    word += char(std::toupper(uint8_t(statement[i])));
  }
  return word == "SELECT";
}

Shell::Shell(db::Database& database, std::string path, bool json, std::ostream& out, std::ostream& err)
    : database_(database), path_(std::move(path)), json_(json), out_(out), err_(err) {}

Shell::~Shell() = default;

records::RecordState& Shell::recordState() {
  if (!recordState_) {
    recordState_ = std::make_unique<records::RecordState>();
    recordState_->currentDatabase = database_.shared_from_this();
  }
  return *recordState_;
}

void Shell::run(const std::string& input) {
  std::string text = trimmed(input);
  if (text.empty()) return;
  if (text[0] == '.') return runCommand(text);
  runStatement(text);
}

bool Shell::reportNewError(const db::ErrorWatch& watch) {
  if (!watch.errorAdded() || !database_.Error()) return false;
  writeError(database_.ErrorCode(), database_.ErrorMessage());
  const int code = database_.ErrorCode();
  if (code == db::code::kWrite || code == db::code::kWriteClosed || code == db::code::kWriteUncertain) dropUnsavedChanges();
  return true;
}

// Only a commit writes the file (a rollback commits the undone state), so a write error means
// the changes of the transaction are not in the file.
void Shell::dropUnsavedChanges() {
  if (!database_.isOpen()) {
    err_ << "clipnest-db: the database was closed; nothing more is written to it\n";
    return;
  }
  const db::ErrorWatch watch(database_);
  database_.Rollback();
  if (!watch.errorAdded()) {
    err_ << "clipnest-db: the changes that could not be saved were rolled back\n";
  } else {
    err_ << "clipnest-db: the changes that could not be saved could not be rolled back either ("
         << database_.ErrorMessage() << "); they are not written to the file\n";
  }
}

void Shell::runStatement(const std::string& statement) {
  const db::ErrorWatch watch(database_);
  if (!isSelect(statement)) {
    database_.SQLExecute(statement);
    if (!reportNewError(watch)) writeOk();
    return;
  }
  auto cursor = database_.SQLSelect(statement);
  if (!cursor) {
    if (!reportNewError(watch)) writeError(kCommandError, "The statement gave no result");
    return;
  }
  writeCursor(*cursor);
}

void Shell::runCommand(const std::string& command) {
  std::istringstream words(command);
  std::string name, table;
  words >> name;
  std::getline(words >> std::ws, table);
  if (name == ".tables" && table.empty()) {
    auto cursor = database_.TableSchema();
    if (cursor) writeCursor(*cursor);
  } else if (name == ".schema" && !table.empty()) {
    auto cursor = database_.FieldSchema(table);
    if (!cursor) return writeError(2003, "Unknown table " + table);
    writeCursor(*cursor);
  } else if (name == ".check" && table.empty()) {
    std::vector<std::string> problems = database_.Check();
    if (!problems.empty()) failed_ = true;
    if (problems.empty()) {
      out_ << (json_ ? "{\"ok\":true}" : "ok") << '\n';
    } else if (json_) {
      out_ << "{\"problems\":" << jsonArray(problems) << "}\n";
    } else {
      for (const std::string& problem : problems) out_ << problem << '\n';
    }
  } else if (name == ".backups") {
    runBackups(table);
  } else if (name == ".export") {
    runExport(table);
  } else if (name == ".import") {
    runImport(table);
  } else {
    writeError(kCommandError, "Unknown command " + command +
                                  " (use .tables, .schema TABLE, .check, .export FORMAT PATH, .import PATH... or .backups)");
  }
}

namespace {

std::string localTime(const std::timespec& moment) {
  std::tm parts{};
  char text[32];
  localtime_r(&moment.tv_sec, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A count of backups to keep: decimal digits only.
std::optional<uint64_t> countOf(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(text);
}

}  // namespace

void Shell::runBackups(const std::string& arguments) {
  std::optional<uint64_t> keep;
  if (!arguments.empty()) {
    std::istringstream words(arguments);
    std::string word, count, more;
    words >> word >> count >> more;
    keep = countOf(count);
    if (word != "keep" || !keep || !more.empty())
      return writeError(kCommandError, "Unknown command .backups " + arguments + " (use .backups or .backups keep N)");
  }
  BackupList list = listBackups(path_, database_, keep);
  std::vector<std::string> fields = {"name", "bytes", "changed", "state"};
  if (keep) fields.push_back("action");
  std::vector<std::vector<std::string>> rows;
  for (const Backup& backup : list.backups) {
    rows.push_back({backup.name, std::to_string(backup.bytes), localTime(backup.changed), stateText(backup)});
    if (keep) rows.back().push_back(backup.removed ? "removed" : backup.state == Backup::State::Sound ? "kept" : "left");
  }
  if (!list.error.empty()) return writeError(kCommandError, list.error);
  writeResult(fields, rows);
}

void Shell::writeCursor(db::DatabaseCursor& cursor) {
  std::vector<std::string> fields;
  for (int i = 1; i <= cursor.FieldCount(); ++i) fields.push_back(cursor.IdxField(i)->Name());
  std::vector<std::vector<std::string>> rows;
  while (!cursor.eof()) {
    std::vector<std::string> row;
    for (int i = 1; i <= cursor.FieldCount(); ++i) row.push_back(cursor.IdxField(i)->StringValue());
    rows.push_back(std::move(row));
    cursor.MoveNext();
  }
  cursor.Close();
  // A walk stopped by an error has not read every row: the error is the answer.
  if (cursor.Error()) return writeError(cursor.ErrorCode(), cursor.ErrorMessage());
  writeResult(fields, rows);
}

void Shell::writeResult(const std::vector<std::string>& fields, const std::vector<std::vector<std::string>>& rows) {
  if (!json_) return writeTable(out_, fields, rows);
  out_ << "{\"fields\":" << jsonArray(fields) << ",\"rows\":[";
  for (size_t i = 0; i < rows.size(); ++i) out_ << (i > 0 ? "," : "") << jsonArray(rows[i]);
  out_ << "]}\n";
}

void Shell::writeOk() {
  if (json_) out_ << "{\"ok\":true}\n";
}

void Shell::writeError(int code, const std::string& message) {
  failed_ = true;
  if (json_) {
    out_ << "{\"error\":{\"code\":" << code << ",\"message\":" << jsonString(message) << "}}\n";
  } else {
    err_ << "Error " << code << ": " << message << '\n';
  }
}

}  // namespace clipnest_db

namespace clipnest_db {

void Shell::runExport(const std::string& arguments) {
  const auto words = splitWords(arguments);
  const auto format = words && words->size() == 2 ? exportFormat(words->front()) : std::nullopt;
  if (!format) return writeError(kCommandError, "Use .export txt|md|json|csv PATH (quote a PATH with blanks)");
  const auto rows = records::readAllRecords(recordState());
  if (!rows.outcome) return writeError(kCommandError, rows.outcome.reason().toStdString());
  const std::vector<records::StoredPage> pages = records::pagesOf(rows.value);
  const std::string title = path_.substr(path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/') + 1);
  if (auto error = writeExport(pages, *format, words->back(), title)) return writeError(kCommandError, *error);
  size_t broken = 0;
  for (const auto& page : pages) broken += page.isBroken();
  if (json_) {
    out_ << "{\"ok\":true,\"pages\":" << pages.size() << ",\"records\":" << rows.value.size()
         << ",\"broken\":" << broken << "}\n";
  } else {
    out_ << pages.size() << " pages of " << rows.value.size() << " records written to " << words->back();
    if (broken > 0) out_ << " (" << broken << " of them segments of broken chains)";
    out_ << '\n';
  }
}

void Shell::runImport(const std::string& arguments) {
  const auto paths = splitWords(arguments);
  if (!paths || paths->empty()) return writeError(kCommandError, "Use .import PATH... (quote a PATH with blanks)");
  const auto progress = [&](size_t done, size_t all, const std::string& path) {
    if (progress_) err_ << "\rimporting " << done + 1 << " of " << all << ": " << path << "\x1b[K" << std::flush;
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
    out_ << "{\"stored\":[" << storedList << "],\"skipped\":[" << skippedList << "]}\n";
    return;
  }
  out_ << "stored " << stored << " of " << result.files.size() << " files as " << records << " records\n";
  for (const ImportedFile& file : result.files) {
    if (!file.skipped.empty()) out_ << "skipped " << file.path << ": " << file.skipped << '\n';
  }
}

}  // namespace clipnest_db
