// Text files written whole, as UTF-8. (Reading text files is the record model's:
// recordmodel/TextFiles.h.)
#pragma once

#include <QSaveFile>
#include <QString>

namespace ui {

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
