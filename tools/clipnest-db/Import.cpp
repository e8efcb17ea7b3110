// Importing text files as records; see Import.h.
#include "Import.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recordmodel/Numbers.h"
#include "recordmodel/RecordModel.h"
#include "recordmodel/StoredText.h"
#include "recordmodel/TextFiles.h"

namespace clipnest_db {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The files a path (in the file system's bytes) stands for: the file itself, or the regular
// files of a folder (hidden ones left out) in byte order of their names. A folder that cannot
// be listed is an error, not an empty folder; an entry that cannot be looked at is kept, to be
// reported as unreadable.
std::optional<std::vector<std::string>> filesOf(const std::string& path, std::string* error) {
  if (path == "-") return std::vector<std::string>{path};  // standard input
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    *error = "There is no file or folder " + path;
    return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode)) return std::vector<std::string>{path};
  DIR* entries = ::opendir(path.c_str());
  std::vector<std::string> names;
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
    *error = "The folder " + path + " cannot be read: " + std::strerror(failure);
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> files;
  for (const std::string& name : names) {
    const std::string file = path + (path.ends_with('/') ? "" : "/") + name;
    struct stat entry {};
    const bool seen = ::stat(file.c_str(), &entry) == 0;
    if (seen ? !S_ISREG(entry.st_mode) : errno == ENOENT) continue;  // a sub-folder, a device, a dangling link
    files.push_back(file);
  }
  return files;
}

// The start of a regular file, or of standard input for "-" (as much as "Load File!" reads),
// and its size in bytes; nil when it is not a regular file or cannot be read.
std::optional<std::pair<QByteArray, qint64>> readStart(const std::string& path) {
  if (path == "-") {
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return std::nullopt;
    QByteArray bytes = input.read(recordmodel::textFileBytes);
    if (input.error() != QFileDevice::NoError) return std::nullopt;
    const qint64 size = bytes.size();  // of what is read: a longer input is told by its characters
    return std::pair{std::move(bytes), size};
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0) return std::nullopt;
  QFile file;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return std::nullopt;
  }
  QByteArray bytes = file.read(recordmodel::textFileBytes);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return std::pair{std::move(bytes), qint64(info.st_size)};
}

// The last part of a path as text, read as stored bytes are (so --json writes each byte that is
// not part of valid UTF-8 as \u00XX).
QString nameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return recordmodel::storedText(std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
}

// The page a loaded text becomes as the page field gives it: "Load File!" turns every carriage
// return into a line feed, and the field reports each line feed as a carriage return and a
// line feed.
QString pageOfLoadedText(const QString& text) {
  return recordmodel::withLineFeeds(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

ImportedFile importOne(recordmodel::RecordState& state, const std::string& path) {
  ImportedFile file{path, {}, {}};
  const auto start = readStart(path);
  if (!start) {
    file.skipped = "it could not be read";
    return file;
  }
  const QString text = recordmodel::decodeText(start->first);
  const int characters = recordmodel::characterCount(text);
  if (characters > recordmodel::pageCharacters) {
    // Only the start of a file longer than textFileBytes was read: its bytes are told instead.
    const qint64 bytes = start->second;
    file.skipped = "it has " + (bytes > recordmodel::textFileBytes ? std::to_string(bytes) + " bytes" : std::to_string(characters) + " characters") +
                   ", more than a page takes (" + std::to_string(recordmodel::pageCharacters) + " characters)";
    return file;
  }
  if (text.isEmpty()) {
    file.skipped = "it is empty";
    return file;
  }
  const recordmodel::Stamp stamp(QDateTime::currentDateTime());
  const auto plan = recordmodel::planSave(state, pageOfLoadedText(text), nameOf(path), stamp);
  if (!plan.outcome) {
    file.skipped = utf8(plan.outcome.reason());
    return file;
  }
  if (const recordmodel::Outcome stored = recordmodel::storeWholePage(state, plan.value); !stored) {
    file.skipped = utf8(stored.reason());
    return file;
  }
  for (const recordmodel::PageRecord& record : plan.value.records) file.records.push_back(record.row.id.toInt());
  return file;
}

}  // namespace

ImportResult importFiles(recordmodel::RecordState& state, const std::vector<std::string>& paths,
                         const std::function<bool(size_t, size_t, const std::string&)>& progress) {
  ImportResult result;
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    auto found = filesOf(path, &result.error);
    if (!found) return result;
    files.insert(files.end(), found->begin(), found->end());
  }
  // The next record number as the record window finds it when it opens the database: the
  // table as it is now, after whatever statements ran before.
  if (const auto numbers = recordmodel::findNextRecordNumber(state); !numbers.outcome) {
    result.error = utf8(numbers.outcome.reason());
    return result;
  }
  result.all = files.size();
  for (size_t i = 0; i < files.size() && progress(i, files.size(), files[i]); ++i)
    result.files.push_back(importOne(state, files[i]));
  if (result.files.size() < files.size()) result.next = files[result.files.size()];
  return result;
}

}  // namespace clipnest_db
