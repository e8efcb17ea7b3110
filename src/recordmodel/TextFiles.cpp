// Reading and decoding text files; see TextFiles.h.
#include "recordmodel/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "recordmodel/Numbers.h"

namespace recordmodel {

QString decodeText(const QByteArray& bytes) {
  // Stateless makes an incomplete last sequence an error, so bytes cut inside a character take the
  // fallback.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  // Decoding happens on conversion to QString, so hasError means something only after it.
  if (!utf8.hasError()) return text;
  QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
  if (windows1252.isValid()) return windows1252(bytes);
  return QString::fromLatin1(bytes);
}

std::optional<QString> readTextFile(const QString& path, qint64 byteLimit) {
  QFile file(path);
  // isFile comes first because opening a named pipe could block.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential()) return std::nullopt;
  const QByteArray bytes = byteLimit < 0 ? file.readAll() : file.read(byteLimit);
  // A failed read can look like a short file; only the error tells them apart.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return decodeText(bytes);
}

// Replaces one for one: "\r\n" becomes two line feeds, and the character count loadedPage checked
// stays true.
QString withLineFeeds(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

Result<QString> loadedPage(const QString& fileText) {
  if (characterCount(fileText) > pageCharacters)
    return {{}, Outcome::failure(QStringLiteral("The incoming text will make the length of the "
                                                "current page too long! Please edit the "
                                                "incoming text and try again!"))};
  return {withLineFeeds(fileText), {}};
}

}  // namespace recordmodel
