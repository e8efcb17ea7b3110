// Static texts of a layout.
#include "ui/StaticText.h"

#include "ui/LineEnds.h"
#include "ui/Window.h"

namespace ui {

StaticText::StaticText(Window& window, const Placement& at, const QString& caption,
                       const StaticTextOptions& options)
    : QLabel(window.content()), textSize_(options.looks.textSize) {
  place(*this, at, options.looks);
  setTextFormat(Qt::PlainText);
  const bool placedVertically = (options.alignment & Qt::AlignVertical_Mask) != 0;
  setAlignment(placedVertically ? options.alignment : options.alignment | Qt::AlignTop);
  setWordWrap(options.multiLine);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, rgb(options.colour));
  setPalette(colours);
  SetCaption(caption);
}

void StaticText::SetCaption(const QString& caption) {
  caption_ = caption;
  setText(toDisplayLineBreaks(caption));
  fitText();
}

void StaticText::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fitText();
}

void StaticText::fitText() {
  constexpr int smallestSize = 6;
  const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
  const QRect box = contentsRect();
  QFont font = fontOfSize(textSize_);
  while (font.pixelSize() > smallestSize) {
    const QRect needed = QFontMetrics(font).boundingRect(
        QRect(box.left(), box.top(), box.width(), QWIDGETSIZE_MAX), flags, text());
    if (needed.height() <= box.height() && needed.width() <= box.width()) break;
    font.setPixelSize(font.pixelSize() - 1);
  }
  setFont(font);
}

}  // namespace ui
