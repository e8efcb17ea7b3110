// Characters a plain text document would turn into line breaks, kept as the user put them.
// The document makes a line break of every paragraph separator (U+2029) and of the two
// frame marks U+FDD0 and U+FDD1 it is given, and reading it plainly turns a no-break space
// into a space and a line separator (U+2028) into a line break. Here each such character
// the user typed, pasted or loaded stands in the document as a line separator marked with
// the character it stands for (it shows as a line break, as the character would), and the
// text is read raw: the document's own line breaks as LF, every other character as it is.
//
// Invariants: a document position is a position in the text read here (each line break and
// each stand-in is one character); an unmarked line separator is one the user put there.
#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

namespace ui {

// The document's text from position from to position to (-1: its end).
QString keptText(const QTextDocument& document, int from = 0, int to = -1);
// After text (line breaks as LF) was inserted into the document at position start: makes
// the line breaks the document made of the characters above into their stand-ins, and
// clears a mark that a line separator of the text took over from the character before it.
void keepInserted(QTextDocument& document, int start, QStringView inserted);
// Whether keepInserted has anything to do for this text.
bool needsKeeping(QStringView text);

}  // namespace ui
