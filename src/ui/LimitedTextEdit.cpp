// Length limit of the multi-line editor.
#include "ui/LimitedTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>

#include "ui/LineEnds.h"

namespace ui {

QString LimitedTextEdit::selectedPlainText() const {
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

int LimitedTextEdit::room() const {
  return limit_ - reportedCharacters(toPlainText()) + reportedCharacters(selectedPlainText());
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  if (limit_ > 0 && !isReadOnly()) {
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
  if (limit_ <= 0 || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  textCursor().insertText(fitReported(toDisplayLineBreaks(source->text()), room()));
  ensureCursorVisible();
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (limit_ <= 0 || event->commitString().isEmpty()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent fitted(event->preeditString(), event->attributes());
  fitted.setCommitString(fitReported(toDisplayLineBreaks(event->commitString()), room()),
                         event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fitted);
}

}  // namespace ui
