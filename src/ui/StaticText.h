// Static text: a caption in a colour and alignment, on one line or wrapped over several.
// A caption breaks its lines at CR LF, CR or LF; a multi-line caption wraps at word
// boundaries, and inside a word that is longer than a line. A caption that would not fit its
// box at the layout's text size is shown a pixel size smaller at a time, down to a readable
// size (11 pixels, or the layout's own when smaller), until it fits; one that does not fit
// even then takes the larger room the layout may give it, and one too long for that too
// shows what fits and its whole text as its tool tip.
#pragma once

#include <QLabel>

#include "ui/Controls.h"

namespace ui {

class Window;

struct StaticTextOptions {
  Looks looks{};
  int colour = 0;  // RGB
  Qt::Alignment alignment = Qt::AlignLeft;  // at the top of the box unless it says otherwise
  bool multiLine = false;
  QRect roomToGrow{};  // in the content area; empty: the caption stays in its box
};

class StaticText : public QLabel {
  Q_OBJECT

 public:
  StaticText(Window& window, const Placement& at, const QString& caption,
             const StaticTextOptions& options = {});
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitText();
  QString caption_;
  int textSize_;
  QRect box_;         // the layout's
  QRect roomToGrow_;
};

}  // namespace ui
