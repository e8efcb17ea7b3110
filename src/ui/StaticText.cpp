// Static texts of a layout: the caption laid out and drawn by the text layout engine, so that
// the size that fits and what is drawn agree.
#include "ui/StaticText.h"

#include <QPainter>
#include <QTextLayout>
#include <list>

#include "ui/LineEnds.h"
#include "ui/Window.h"

namespace ui {

namespace {

constexpr int smallestReadableSize = 11;

// A caption laid out in a box of a width: one layout per paragraph (a line break ends one),
// its lines placed from the top as the horizontal alignment says.
class LaidOutCaption {
 public:
  LaidOutCaption(const QString& text, const QFont& font, int width, bool wrap,
                 Qt::Alignment alignment) {
    // Lines are placed here, so the option aligns nothing itself (it would centre them twice).
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
      QTextLayout& layout = paragraphs_.emplace_back(paragraph, font);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const qreal free = width - line.naturalTextWidth();
        const qreal x = alignment & Qt::AlignHCenter ? free / 2 : alignment & Qt::AlignRight ? free : 0;
        line.setPosition(QPointF(x, height_));
        height_ += line.height();
        widest_ = std::max(widest_, line.naturalTextWidth());
      }
      layout.endLayout();
    }
  }
  bool fits(QSize box) const { return widest_ <= box.width() && height_ <= box.height(); }
  void draw(QPainter& painter, const QRect& box, Qt::Alignment alignment) const {
    qreal top = box.top();
    if (alignment & Qt::AlignVCenter) top += (box.height() - height_) / 2;
    if (alignment & Qt::AlignBottom) top += box.height() - height_;
    for (const QTextLayout& layout : paragraphs_) layout.draw(&painter, QPointF(box.left(), top));
  }

 private:
  std::list<QTextLayout> paragraphs_;  // QTextLayout is neither copied nor moved
  qreal height_ = 0;
  qreal widest_ = 0;
};

}  // namespace

StaticText::StaticText(Window& window, const Placement& at, const QString& caption,
                       const StaticTextOptions& options)
    : QLabel(window.content()),
      textSize_(options.looks.textSize),
      box_(at.geometry),
      roomToGrow_(options.roomToGrow) {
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

void StaticText::fitText() {
  const int smallest = std::min(textSize_, smallestReadableSize);
  for (const QRect& box : {box_, roomToGrow_}) {
    if (box.isEmpty()) continue;
    for (int size = textSize_; size >= smallest; --size) {
      const QFont font = fontOfSize(size);
      if (!LaidOutCaption(text(), font, box.width(), wordWrap(), alignment()).fits(box.size()))
        continue;
      setGeometry(box);
      setFont(font);
      setToolTip(QString());
      return;
    }
  }
  setGeometry(roomToGrow_.isEmpty() ? box_ : roomToGrow_);
  setFont(fontOfSize(smallest));
  setToolTip(caption_);  // what does not fit can still be read
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QRect box = contentsRect();
  LaidOutCaption(text(), font(), box.width(), wordWrap(), alignment()).draw(painter, box, alignment());
}

}  // namespace ui
