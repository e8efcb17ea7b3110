// Stamp texts and stamp lines.
#include "records/Stamp.h"

#include "ui/Date.h"

namespace records {

Stamp::Stamp(const ui::Date& moment)
    : text_(moment.ShortDate() + QLatin1Char(' ') + moment.LongTime()) {}

Stamp Stamp::ofText(QString text) {
  Stamp stamp;
  stamp.text_ = std::move(text);
  return stamp;
}

// The text begins with its own line feed, so it starts a new line even when added to text that
// does not end in one.
QString Stamp::savedLine() const { return QStringLiteral("\nSAVED: ") + text_; }

QString Stamp::updatedLine() const { return QStringLiteral("\nUPDATED: ") + text_; }

}  // namespace records
