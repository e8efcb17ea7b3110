// Fixed-size windows, their frames, closing, the default button and handler wiring.
#include "ui/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ui/Handler.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/PushButton.h"

namespace ui {

namespace {

// Builds a window as a frame layout around a fixed-size content widget and tracks the open ones in
// one shared list, which the constructor appends to and both closing and destruction remove from.
// openAndShow orders the tab stops, runs Open and then shows the window, so the controls must
// exist before it is called. Control signals and menu items reach their handlers through
// runHandler, and closeEvent ends the window's life once.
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
  // The window keeps to the layout's size hint, so a menu bar set later makes it taller instead of
  // squeezing the content.
  frameLayout_->setSizeConstraint(QLayout::SetFixedSize);
  frameLayout_->addWidget(content_);
  registry().append(this);
}

Window::~Window() { registry().removeAll(this); }

QList<Window*> Window::openWindows() { return registry(); }

void Window::orderTabsByPlace() {
  QList<QWidget*> stops;
  for (QObject* child : content_->children()) {
    auto* control = qobject_cast<QWidget*>(child);
    if (control != nullptr && control->focusPolicy() & Qt::TabFocus) stops << control;
  }
  // Sorts by y, then x: a control at x 200, y 10 comes before one at x 5, y 40. Controls at the
  // same place keep their child order.
  std::stable_sort(stops.begin(), stops.end(), [](const QWidget* a, const QWidget* b) {
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  });
  for (qsizetype i = 1; i < stops.size(); ++i) setTabOrder(stops[i - 1], stops[i]);
}

void Window::openAndShow() {
  orderTabsByPlace();
  runHandler([this] { Open(); });
  // Open may close its own window, which then awaits deletion and must not be shown.
  if (!closed_) show();
}

void Window::setMenuBar(MenuBar* menus) {
  menus_ = menus;
  frameLayout_->setMenuBar(menus);
}

void Window::onAction(const QString& pushButton, std::function<void()> handler) {
  // A wrong name throws here, when the handler is wired, not at the first click.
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
  // An unknown item yields an empty function, which tests false, so nothing runs.
  if (auto handler = menuHandlers_.value(item.toLower())) runHandler(handler);
}

void Window::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // The window system's close box (a spontaneous close) exists only on document windows;
  // a handler or quitting can close any window.
  // Nor while a handler runs (a long step keeps its windows answering): the close box
  // waits for it.
  if (event->spontaneous() && (frame_ != Frame::Document || insideHandler())) {
    event->ignore();
    return;
  }
  closed_ = true;
  runHandler([this] { Close(); });
  event->accept();
  registry().removeAll(this);
  emit closed();
  afterHandlers([window = QPointer(this)] {
    if (window) window->deleteLater();
  });
}

void Window::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool escape = event->key() == Qt::Key_Escape;
  if (enter || escape) {
    for (PushButton* button : content_->findChildren<PushButton*>()) {
      const bool pressed = enter ? button->isDefault() : button->PressedByEscape();
      if (pressed && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ui
