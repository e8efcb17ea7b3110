// Conversions between reported (CR LF) and displayed (LF) text and their positions.
#include "ui/LineEnds.h"

namespace ui {

namespace {

// UTF-16 units of the character at a position: two for a surrogate pair.
int unitsAt(const QString& text, qsizetype at) {
  // A high surrogate at the very end, or one not followed by a low surrogate, counts as a single
  // unit. The result is thus at least 1, and the loops that step by it come to an end.
  return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

int reportedCost(QChar displayed) { return displayed == QLatin1Char('\n') ? 2 : 1; }

}  // namespace

QString toDisplayLineBreaks(const QString& text) {
  QString result = text;
  // Pairs go first: were lone CRs replaced before them, "a\r\nb" would end up with two LFs instead
  // of one.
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

int reportedCharacters(const QString& displayed) {
  int count = 0;
  // The cost is taken at a character's first unit and the step then skips its second. A line break
  // followed by one surrogate pair counts 2 + 1 = 3 here, while reportedLength gives 4.
  for (qsizetype at = 0; at < displayed.size(); at += unitsAt(displayed, at)) count += reportedCost(displayed[at]);
  return count;
}

int toReportedPosition(const QString& displayed, int displayedPosition) {
  return reportedLength(displayed.left(displayedPosition));
}

int toDisplayedPosition(const QString& displayed, int reportedPosition) {
  int reported = 0;
  int position = 0;
  // For "a\nb" and reported position 2, the "a" brings the count to 1 and the break to 3, so the
  // loop stops at displayed position 2, after the break. Positions past the end give the text's
  // size.
  while (position < displayed.size() && reported < reportedPosition) {
    reported += displayed.at(position) == QLatin1Char('\n') ? 2 : 1;
    ++position;
  }
  return position;
}

QString fitReported(const QString& displayed, int room) {
  int used = 0;
  qsizetype at = 0;
  // The cost is checked before a character is taken, so neither a line break nor a surrogate pair
  // is split: "a\nb" with room 2 gives "a", since the break would make 3. A room of zero or less
  // gives an empty text.
  while (at < displayed.size() && used + reportedCost(displayed[at]) <= room) {
    used += reportedCost(displayed[at]);
    at += unitsAt(displayed, at);
  }
  return displayed.left(at);
}

}  // namespace ui
