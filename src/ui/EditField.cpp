// Edit fields: CR LF reporting, selections in reported positions, the Edit menu's actions.
#include "ui/EditField.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "ui/LimitedTextEdit.h"
#include "ui/LineEnds.h"
#include "ui/MenuBar.h"
#include "ui/Window.h"

namespace ui {

namespace {

void setColours(QWidget& editor, const EditFieldOptions& options) {
  QPalette colours = editor.palette();
  colours.setColor(QPalette::Text, rgb(options.textColour));
  colours.setColor(QPalette::Base, rgb(options.backColour));
  editor.setPalette(colours);
}

}  // namespace

EditField::EditField(Window& window, const Placement& at, const EditFieldOptions& options)
    : QWidget(window.content()), readOnly_(options.readOnly) {
  place(*this, at, options.looks);
  QWidget* editor;
  if (options.multiLine) {
    lines_ = new LimitedTextEdit(this, options.limitText);
    lines_->setReadOnly(options.readOnly);
    lines_->setFrameShape(options.border ? QFrame::StyledPanel : QFrame::NoFrame);
    lines_->setTabChangesFocus(true);
    lines_->setUndoRedoEnabled(false);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor = lines_;
  } else {
    line_ = new QLineEdit(this);
    line_->setReadOnly(options.readOnly);
    line_->setFrame(options.border);
    // The line editor's own limit counts UTF-16 units (a character outside the basic plane
    // counts two, and a cut could split it): the field keeps to its limit in characters.
    if (options.limitText > 0)
      connect(line_, &QLineEdit::textEdited, this,
              [this, limit = options.limitText] { keepToLimit(limit); });
    connect(line_, &QLineEdit::textChanged, this, [this](const QString& text) { lastText_ = text; });
    editor = line_;
  }
  editor->setGeometry(0, 0, at.geometry.width(), at.geometry.height());
  editor->setFont(font());
  editor->setContextMenuPolicy(Qt::NoContextMenu);
  editor->installEventFilter(this);
  nameForScreenReaders(*editor, options.looks);  // the editor is what has the focus
  setColours(*editor, options);
  setFocusProxy(editor);
  setFocusPolicy(editor->focusPolicy());  // the field is a stop of the Tab key, as its editor
}

QWidget* EditField::editor() const {
  if (lines_) return lines_;
  return line_;
}

QString EditField::displayed() const { return lines_ ? lines_->keptText() : line_->text(); }

QString EditField::displayedSelection() const {
  return lines_ ? lines_->keptSelection() : line_->selectedText();
}

int EditField::displayedSelectionStart() const {
  if (lines_) return lines_->textCursor().selectionStart();
  return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
}

// A single-line field makes no line breaks of its own: its text is reported as it stands.
QString EditField::Text() const { return lines_ ? toReportedLineEnds(displayed()) : displayed(); }

void EditField::SetText(const QString& text) {
  if (lines_)
    lines_->setKeptText(toDisplayLineBreaks(text));
  else
    line_->setText(text);
}

int EditField::SelStart() const {
  const int start = displayedSelectionStart();
  return lines_ ? toReportedPosition(displayed(), start) : start;
}

int EditField::SelLength() const {
  const QString selected = displayedSelection();
  return lines_ ? reportedLength(selected) : int(selected.size());
}

QString EditField::SelText() const {
  return lines_ ? toReportedLineEnds(displayedSelection()) : displayedSelection();
}

void EditField::SetSelection(int start, int length) {
  const QString shown = displayed();
  start = std::max(start, 0);
  const int end = start + std::max(length, 0);
  const int from = lines_ ? toDisplayedPosition(shown, start) : std::min(start, int(shown.size()));
  const int to = lines_ ? toDisplayedPosition(shown, end) : std::min(end, int(shown.size()));
  if (lines_) {
    QTextCursor cursor = lines_->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    lines_->setTextCursor(cursor);
  } else {
    line_->setSelection(from, to - from);
  }
}

void EditField::keepToLimit(int limit) {
  const QString now = line_->text();
  const QString before = lastText_;
  // What the edit put in lies between the start and the end the text kept, each ending on
  // a character boundary.
  qsizetype head = 0;
  while (head < now.size() && head < before.size() && now[head] == before[head]) ++head;
  if (head > 0 && now[head - 1].isHighSurrogate()) --head;
  qsizetype tail = 0;
  while (tail < now.size() - head && tail < before.size() - head &&
         now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
    ++tail;
  if (tail > 0 && now[now.size() - tail].isLowSurrogate()) --tail;
  const QString kept = now.left(head) + now.right(tail);
  const QString inserted = now.mid(head, now.size() - head - tail);
  const QString fitted = fitReported(inserted, std::max(0, limit - reportedCharacters(kept)));
  if (fitted.size() == inserted.size()) return;
  line_->setText(now.left(head) + fitted + now.right(tail));
  line_->setCursorPosition(int(head + fitted.size()));
}

bool EditField::CanCut() const { return !readOnly_ && SelLength() > 0; }
bool EditField::CanCopy() const { return SelLength() > 0; }

bool EditField::CanPaste() const {
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  return !readOnly_ && clipboard != nullptr && clipboard->hasText();
}

template <class Action>
void EditField::onEditor(Action action) const {
  if (lines_)
    action(*lines_);
  else
    action(*line_);
}

// The editors' own cut and paste change a read-only text too (only their keys check).
void EditField::Cut() {
  if (!readOnly_) onEditor([](auto& editor) { editor.cut(); });
}

void EditField::Copy() {
  onEditor([](auto& editor) { editor.copy(); });
}

void EditField::Paste() {
  if (!readOnly_) onEditor([](auto& editor) { editor.paste(); });
}

EditField* EditField::focused() {
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
    if (auto* field = qobject_cast<EditField*>(widget)) return field;
    if (widget->isWindow()) break;
  }
  return nullptr;
}

bool EditField::eventFilter(QObject* watched, QEvent* event) {
  // The menu's keys belong to the menu bar. Refusing the shortcut override lets the menu
  // match the key; a key press that still arrives belongs to a disabled item (Undo), which
  // the editor must not carry out by itself.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* owner = qobject_cast<Window*>(window());
    const auto* key = static_cast<QKeyEvent*>(event);
    if (owner != nullptr && owner->menuBar() != nullptr &&
        owner->menuBar()->hasShortcut(QKeySequence(key->keyCombination())))
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui
