// Line ends between the handlers' texts and the widgets. Edit fields report their text with
// CR LF line ends; a text set into a field or a caption breaks its lines at CR LF, at a lone
// CR and at a lone LF. Widgets keep single LFs, so a reported position counts each line break
// as two characters.
#pragma once

#include <QString>

namespace ui {

// Every CR LF, lone CR and lone LF becomes one LF.
QString toDisplayLineBreaks(const QString& text);
// Every LF becomes CR LF (the input holds LFs only).
QString toReportedLineEnds(const QString& displayed);
// Length of displayed text once reported: each LF counts as two.
int reportedLength(const QString& displayed);
// Characters of displayed text once reported, as the program counts them against its limits:
// a surrogate pair counts one, each LF two.
int reportedCharacters(const QString& displayed);
// Position in displayed text -> position in the reported text, and back. A reported position
// that falls between the CR and the LF of a line end maps to the position after the break.
int toReportedPosition(const QString& displayed, int displayedPosition);
int toDisplayedPosition(const QString& displayed, int reportedPosition);
// The longest start of displayed text that has at most room reported characters.
QString fitReported(const QString& displayed, int room);

}  // namespace ui
