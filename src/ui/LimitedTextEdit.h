// The multi-line editor behind an edit field: plain text that keeps every character the user
// types, pastes, drops or composes and every character the program sets (KeptCharacters.h),
// and whose length, counted in characters as the field reports it (a line break counts
// two), the user cannot take past the limit. Every key that makes a line break makes the
// field's own (Shift with Return included).
#pragma once

#include <QPlainTextEdit>

namespace ui {

class LimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  LimitedTextEdit(QWidget* parent, int limit) : QPlainTextEdit(parent), limit_(limit) {}
  // The text and the selected text, line breaks as LF.
  QString keptText() const;
  QString keptSelection() const;
  // Replaces the text (line breaks as LF); the limit does not apply.
  void setKeptText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // How many reported characters may still be added in place of the selection.
  int room() const;
  // Puts text (line breaks as LF) in place of the selection, as much of it as the limit lets.
  void insertKept(const QString& text);
  int limit_;
};

}  // namespace ui
