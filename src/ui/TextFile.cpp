// Decoding of text files and the replacing text writer.
#include "ui/TextFile.h"

#include <QStringDecoder>

namespace ui {

QString decodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
  if (windows1252.isValid()) return windows1252(bytes);
  return QString::fromLatin1(bytes);
}

TextOutputStream::TextOutputStream(const QString& path) : file_(path) {
  file_.open(QIODevice::WriteOnly);
}

TextOutputStream::~TextOutputStream() { Close(); }

bool TextOutputStream::Write(const QString& text) {
  if (!file_.isOpen()) return false;
  const QByteArray bytes = text.toUtf8();
  if (file_.write(bytes) != bytes.size()) failed_ = true;
  return !failed_;
}

bool TextOutputStream::Close() {
  if (!file_.isOpen()) return false;
  if (failed_) {
    file_.cancelWriting();
    file_.commit();  // closes without replacing the file
    return false;
  }
  return file_.commit();
}

}  // namespace ui
