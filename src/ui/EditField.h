// Edit field, single- or multi-line. A multi-line field reports its text with CR LF line ends
// and breaks lines at CR LF, CR or LF when its text is set; selection positions and lengths
// count in the reported text (a line break counts two). Every other character is reported as
// the user or the program put it there. A single-line field makes no line breaks: it reports
// its text as it was typed, pasted or set. A length limit caps what the user types, pastes or
// drops, in characters (a character outside the basic plane counts one, a line break two); a
// text the program sets is never cut.
//
// Menu shortcuts (Ctrl with a key) are left to the window's menu bar rather than handled by the
// field itself, so "Undo" stays disabled and Select All follows the window's handler. The
// Edit menu reaches the field through Cut, Copy and Paste below.
#pragma once

#include <QWidget>

#include "ui/Controls.h"

class QLineEdit;

namespace ui {

class LimitedTextEdit;
class Window;

struct EditFieldOptions {
  Looks looks{};
  bool multiLine = false;
  bool border = true;
  bool readOnly = false;
  int limitText = 0;  // 0: no limit
  int textColour = 0;         // RGB
  int backColour = 0xffffff;  // RGB
};

class EditField : public QWidget {
  Q_OBJECT

 public:
  EditField(Window& window, const Placement& at, const EditFieldOptions& options = {});

  QString Text() const;
  void SetText(const QString& text);
  int SelStart() const;
  int SelLength() const;
  void SetSelection(int start, int length);
  QString SelText() const;
  bool ReadOnly() const { return readOnly_; }

  bool CanCut() const;
  bool CanCopy() const;
  bool CanPaste() const;
  void Cut();
  void Copy();
  void Paste();

  // The Qt widget that takes the keys (a QLineEdit or a QPlainTextEdit).
  QWidget* editor() const;
  // The edit field that has the keyboard focus, or nil.
  static EditField* focused();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Cuts what the user just put into a single-line field to the characters that fit.
  void keepToLimit(int limit);
  QString displayed() const;
  QString displayedSelection() const;
  int displayedSelectionStart() const;

  // Runs action on whichever editor the field has.
  template <class Action>
  void onEditor(Action action) const;

  QLineEdit* line_ = nullptr;
  LimitedTextEdit* lines_ = nullptr;
  bool readOnly_;
  QString lastText_;  // of a single-line field, before the latest edit
};

}  // namespace ui
