// The multi-line editor: what the user puts in, kept and held to the limit.
#include "ui/LimitedTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>

#include "ui/KeptCharacters.h"
#include "ui/LineEnds.h"

namespace ui {

QString LimitedTextEdit::keptText() const { return ui::keptText(*document()); }

QString LimitedTextEdit::keptSelection() const {
  const QTextCursor cursor = textCursor();
  return ui::keptText(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

void LimitedTextEdit::setKeptText(const QString& text) {
  setPlainText(text);
  keepInserted(*document(), 0, text);
}

int LimitedTextEdit::room() const {
  return limit_ - reportedCharacters(keptText()) + reportedCharacters(keptSelection());
}

void LimitedTextEdit::insertKept(const QString& text) {
  const QString fitted = limit_ > 0 ? fitReported(text, room()) : text;
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  cursor.insertText(fitted);
  keepInserted(*document(), start, fitted);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // The editor would make a line separator of Shift with Return, and would give the keys
  // that type a character it turns into a line break no stand-in.
  const bool lineSeparator = event->matches(QKeySequence::InsertLineSeparator);
  if (lineSeparator || needsKeeping(event->text())) {
    insertKept(lineSeparator ? QStringLiteral("\n") : event->text());
    event->accept();
    return;
  }
  if (limit_ > 0) {
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
    if (!typed.isEmpty() && (lineBreak || QChar::isPrint(typed.toUcs4().front())) &&
        reportedCharacters(typed) > room()) {
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  insertKept(toDisplayLineBreaks(source->text()));
}

QMimeData* LimitedTextEdit::createMimeDataFromSelection() const {
  auto* copied = new QMimeData;
  copied->setText(keptSelection());
  return copied;
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  const QString commit = toDisplayLineBreaks(event->commitString());
  const QString fitted = limit_ > 0 ? fitReported(commit, room()) : commit;
  QInputMethodEvent kept(event->preeditString(), event->attributes());
  kept.setCommitString(fitted, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&kept);
  // The committed text ends where the cursor stands after it.
  keepInserted(*document(), textCursor().position() - int(fitted.size()), fitted);
}

}  // namespace ui
