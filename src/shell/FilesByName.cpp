// The windows' words for files written by name; see FilesByName.h.
#include "shell/FilesByName.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace shell {

QString refusalSentence(const db::FileOutcome& outcome, const QString& name) {
  switch (outcome.refusal) {
    case db::FileRefusal::Link:
      return QStringLiteral("Clipnest will not write through the symbolic link %1!").arg(name);
    case db::FileRefusal::NotAFile:
      return QStringLiteral("Clipnest will not write over %1, which is a folder, a FIFO or a device, not a file!")
          .arg(name);
    case db::FileRefusal::OpenDatabase:
      return QStringLiteral("Clipnest will not write over the open database %1!").arg(name);
    case db::FileRefusal::ReadOnly:
      return QStringLiteral("Clipnest will not write over the read-only file %1!").arg(name);
    case db::FileRefusal::Exists:
      return QStringLiteral("Clipnest will not write over %1, which exists already!").arg(name);
    case db::FileRefusal::None:
    case db::FileRefusal::Failed:
      break;
  }
  return {};
}

db::FileOutcome writeTextFile(const std::string& path, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return db::writeFileByName(path, [&](int fd) { return db::writeAll(fd, std::string_view(bytes.constData(), size_t(bytes.size()))); });
}

std::string resolvedDialogAnswer(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

}  // namespace shell
