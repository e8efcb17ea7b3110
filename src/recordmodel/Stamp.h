// The stamp of a save or update: the short date, a blank and the long time with seconds, both
// in the user's locale, taken from one moment so that every stamp of a command is the same.
#pragma once

#include <QString>

namespace ui {
class Date;
}

namespace records {

class Stamp {
 public:
  explicit Stamp(const ui::Date& moment);

  // The stamp text, stored in the DATE column: short date, a blank, long time.
  const QString& text() const { return text_; }
  // A line feed, "SAVED:", a blank and the stamp text: ends the text of a saved record.
  QString savedLine() const;
  // A line feed, "UPDATED:", a blank and the stamp text: ends the text of an updated record.
  QString updatedLine() const;

 private:
  QString text_;
};

}  // namespace records
