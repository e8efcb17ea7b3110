// Static text: a caption in a colour and alignment, on one line or wrapped over several.
// A caption breaks its lines at CR LF, CR or LF. A caption that would not fit its box at the
// layout's text size is shown a pixel size smaller at a time until it fits, so no line is cut.
#pragma once

#include <QLabel>

#include "ui/Controls.h"

namespace ui {

class Window;

struct StaticTextOptions {
  Looks looks;
  int colour = 0;  // RGB
  Qt::Alignment alignment = Qt::AlignLeft;  // at the top of the box unless it says otherwise
  bool multiLine = false;
};

class StaticText : public QLabel {
  Q_OBJECT

 public:
  StaticText(Window& window, const Placement& at, const QString& caption,
             const StaticTextOptions& options = {});
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitText();
  QString caption_;
  int textSize_;
};

}  // namespace ui
