// Text files read whole and written whole. Reading takes UTF-8 when the bytes are valid UTF-8,
// otherwise Windows-1252 (Latin-1 where that decoder is missing), so no file shows
// replacement marks; writing produces UTF-8.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace ui {

QString decodeText(const QByteArray& bytes);

class TextInputStream {
 public:
  explicit TextInputStream(QString text) : text_(std::move(text)) {}
  QString ReadAll() const { return text_; }

 private:
  QString text_;
};

// Collects what is written and puts the file in place on Close (or when destroyed), so a
// failed write never leaves half a file: the old file stays until the new one is complete.
class TextOutputStream {
 public:
  explicit TextOutputStream(const QString& path);
  ~TextOutputStream();
  bool isOpen() const { return file_.isOpen(); }
  bool Write(const QString& text);
  // Puts the written text in place of the file; false when that failed (the old file stays).
  bool Close();

 private:
  QSaveFile file_;
  bool failed_ = false;
};

}  // namespace ui
