// Importing text files as records; see Import.h.
#include "Import.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/TextFiles.h"

namespace clipnest_db {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The files a path stands for: the file itself, or the regular files of a folder (hidden ones
// left out) in byte order of their names. A folder that cannot be listed is an error, not an
// empty folder; an entry that cannot be looked at is kept, to be reported as unreadable.
std::optional<std::vector<QString>> filesOf(const QString& path, std::string* error) {
  const QFileInfo info(path);
  if (!info.exists()) {
    *error = "There is no file or folder " + utf8(path);
    return std::nullopt;
  }
  if (!info.isDir()) return std::vector<QString>{path};
  const QByteArray folder = QFile::encodeName(path);
  DIR* entries = ::opendir(folder.constData());
  std::vector<QByteArray> names;
  int failure = entries ? 0 : errno;
  while (entries) {
    errno = 0;
    const dirent* entry = ::readdir(entries);
    if (!entry) {
      failure = errno;
      break;
    }
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  if (entries) ::closedir(entries);
  if (failure != 0) {
    *error = "The folder " + utf8(path) + " cannot be read: " + std::strerror(failure);
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  std::vector<QString> files;
  for (const QByteArray& name : names) {
    const QByteArray file = folder + (folder.endsWith('/') ? "" : "/") + name;
    struct stat entry {};
    const bool seen = ::stat(file.constData(), &entry) == 0;
    if (seen ? !S_ISREG(entry.st_mode) : errno == ENOENT) continue;  // a sub-folder, a device, a dangling link
    files.push_back(QFile::decodeName(file));
  }
  return files;
}

// The page a loaded text becomes as the page field gives it: "Load File!" turns every carriage
// return into a line feed, and the field reports each line feed as a carriage return and a
// line feed.
QString pageOfLoadedText(const QString& text) {
  return records::withLineFeeds(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

ImportedFile importOne(records::RecordState& state, const QString& path) {
  ImportedFile file{utf8(path), {}, {}};
  const std::optional<QString> text = records::readTextFile(path);
  if (!text) {
    file.skipped = "it could not be read";
    return file;
  }
  const int characters = records::characterCount(*text);
  if (characters > records::pageCharacters) {
    // Only the start of a file longer than textFileBytes was read: its bytes are told instead.
    const qint64 bytes = QFileInfo(path).size();
    file.skipped = "it has " + (bytes > records::textFileBytes ? std::to_string(bytes) + " bytes" : std::to_string(characters) + " characters") +
                   ", more than a page takes (" + std::to_string(records::pageCharacters) + " characters)";
    return file;
  }
  if (text->isEmpty()) {
    file.skipped = "it is empty";
    return file;
  }
  const records::Stamp stamp(QDateTime::currentDateTime());
  const auto plan = records::planSave(state, pageOfLoadedText(*text), QFileInfo(path).fileName(), stamp);
  if (!plan.outcome) {
    file.skipped = utf8(plan.outcome.reason());
    return file;
  }
  if (const records::Outcome stored = records::storeWholePage(state, plan.value); !stored) {
    file.skipped = utf8(stored.reason());
    return file;
  }
  for (const records::PageRecord& record : plan.value.records) file.records.push_back(record.row.id.toInt());
  return file;
}

}  // namespace

ImportResult importFiles(records::RecordState& state, const std::vector<std::string>& paths,
                         const std::function<bool(size_t, size_t, const std::string&)>& progress) {
  ImportResult result;
  std::vector<QString> files;
  for (const std::string& path : paths) {
    auto found = filesOf(QString::fromStdString(path), &result.error);
    if (!found) return result;
    files.insert(files.end(), found->begin(), found->end());
  }
  // The next record number as the record window finds it when it opens the database: the
  // table as it is now, after whatever statements ran before.
  if (const auto numbers = records::findNextRecordNumber(state); !numbers.outcome) {
    result.error = utf8(numbers.outcome.reason());
    return result;
  }
  result.all = files.size();
  for (size_t i = 0; i < files.size() && progress(i, files.size(), utf8(files[i])); ++i)
    result.files.push_back(importOne(state, files[i]));
  if (result.files.size() < files.size()) result.next = utf8(files[result.files.size()]);
  return result;
}

}  // namespace clipnest_db
