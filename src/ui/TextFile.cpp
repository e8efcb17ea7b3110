// The replacing text writer.
#include "ui/TextFile.h"


namespace ui {

// Text goes as UTF-8 into a QSaveFile, which replaces the target at commit in Close; one short
// write sets failed_ for good, so later writes return false and Close cancels.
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
