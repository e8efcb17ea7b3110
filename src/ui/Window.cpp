// Fixed-size windows, their frames, closing, the default button and handler wiring.
#include "ui/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "ui/Handler.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"

namespace ui {

namespace {

QList<Window*>& registry() {
  static QList<Window*> open;
  return open;
}

Qt::WindowFlags flagsFor(Frame frame) {
  const Qt::WindowFlags titled = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (frame == Frame::MovableModal) return Qt::Dialog | titled;  // no close box
  return Qt::Window | titled | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
         Qt::WindowCloseButtonHint;  // no zoom box; the fixed size leaves no grow box
}

}  // namespace

Window::Window(const QString& title, QSize contentSize, QColor background, Frame frame)
    : QWidget(nullptr, flagsFor(frame)),
      content_(new QWidget(this)),
      frameLayout_(new QVBoxLayout(this)),
      frame_(frame) {
  setWindowTitle(title);
  if (frame == Frame::MovableModal) setWindowModality(Qt::ApplicationModal);
  content_->setObjectName(QStringLiteral("content"));
  content_->setFixedSize(contentSize);
  content_->setAutoFillBackground(true);
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, background);
  content_->setPalette(palette);
  frameLayout_->setContentsMargins(0, 0, 0, 0);
  frameLayout_->setSpacing(0);
  frameLayout_->setSizeConstraint(QLayout::SetFixedSize);
  frameLayout_->addWidget(content_);
  registry().append(this);
}

Window::~Window() { registry().removeAll(this); }

QList<Window*> Window::openWindows() { return registry(); }

void Window::openAndShow() {
  runHandler([this] { Open(); });
  if (!closed_) show();
}

void Window::setMenuBar(MenuBar* menus) {
  menus_ = menus;
  frameLayout_->setMenuBar(menus);
}

void Window::onAction(const QString& pushButton, std::function<void()> handler) {
  connect(&control<PushButton>(pushButton), &QPushButton::clicked, this,
          [handler = std::move(handler)] { runHandler(handler); });
}

void Window::onDoubleClick(const QString& listBox, std::function<void()> handler) {
  connect(&control<ListBox>(listBox), &ListBox::DoubleClick, this,
          [handler = std::move(handler)] { runHandler(handler); });
}

void Window::onChange(const QString& listBox, std::function<void()> handler) {
  connect(&control<ListBox>(listBox), &ListBox::Change, this,
          [handler = std::move(handler)] { runHandler(handler); });
}

void Window::onMenu(const QString& item, std::function<void()> handler) {
  menuHandlers_.insert(item.toLower(), std::move(handler));
}

bool Window::hasMenuHandler(const QString& item) const {
  return menuHandlers_.contains(item.toLower());
}

void Window::runMenuHandler(const QString& item) {
  if (auto handler = menuHandlers_.value(item.toLower())) runHandler(handler);
}

void Window::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // The window system's close box (a spontaneous close) exists only on document windows;
  // a handler or quitting can close any window.
  if (event->spontaneous() && frame_ != Frame::Document) {
    event->ignore();
    return;
  }
  closed_ = true;
  runHandler([this] { Close(); });
  event->accept();
  registry().removeAll(this);
  emit closed();
  deleteLater();
}

void Window::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    for (PushButton* button : content_->findChildren<PushButton*>()) {
      if (button->isDefault() && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ui
