// Stamp texts and stamp lines.
#include "recordmodel/Stamp.h"

#include "ui/Date.h"

namespace records {

Stamp::Stamp(const ui::Date& moment)
    : text_(moment.ShortDate() + QLatin1Char(' ') + moment.LongTime()) {}

QString Stamp::savedLine() const { return QStringLiteral("\nSAVED: ") + text_; }

QString Stamp::updatedLine() const { return QStringLiteral("\nUPDATED: ") + text_; }

}  // namespace records
