// Conversions between reported (CR LF) and displayed (LF) text and their positions.
#include "ui/LineEnds.h"

namespace ui {

QString toDisplayLineBreaks(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

QString toReportedLineEnds(const QString& displayed) {
  QString result = displayed;
  result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return result;
}

int reportedLength(const QString& displayed) {
  return int(displayed.size() + displayed.count(QLatin1Char('\n')));
}

int toReportedPosition(const QString& displayed, int displayedPosition) {
  return reportedLength(displayed.left(displayedPosition));
}

int toDisplayedPosition(const QString& displayed, int reportedPosition) {
  int reported = 0;
  int position = 0;
  while (position < displayed.size() && reported < reportedPosition) {
    reported += displayed.at(position) == QLatin1Char('\n') ? 2 : 1;
    ++position;
  }
  return position;
}

QString fitReported(const QString& displayed, int room) {
  if (room <= 0) return {};
  int length = toDisplayedPosition(displayed, room);
  if (toReportedPosition(displayed, length) > room) --length;  // a line end that doesn't fit
  if (length > 0 && length < displayed.size() && displayed.at(length - 1).isHighSurrogate())
    --length;
  return displayed.left(length);
}

}  // namespace ui
