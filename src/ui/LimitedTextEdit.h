// The multi-line editor behind an edit field: plain text whose length, counted in characters
// as the field reports it (a line break counts two), the user cannot take past the limit by
// typing, pasting, dropping or composing.
#pragma once

#include <QPlainTextEdit>

namespace ui {

class LimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  LimitedTextEdit(QWidget* parent, int limit) : QPlainTextEdit(parent), limit_(limit) {}
  // Plain text of the current selection, line breaks as LF.
  QString selectedPlainText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  // How many reported characters may still be added in place of the selection.
  int room() const;
  int limit_;
};

}  // namespace ui
