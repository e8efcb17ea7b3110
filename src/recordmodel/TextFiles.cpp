// Reading and decoding text files; see TextFiles.h.
#include "recordmodel/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace records {

QString decodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
  if (windows1252.isValid()) return windows1252(bytes);
  return QString::fromLatin1(bytes);
}

std::optional<QString> readTextFile(const QString& path, qint64 byteLimit) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential()) return std::nullopt;
  const QByteArray bytes = byteLimit < 0 ? file.readAll() : file.read(byteLimit);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return decodeText(bytes);
}

}  // namespace records
