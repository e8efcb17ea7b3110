// A window of fixed size and background colour whose controls sit at their layout geometry
// (absolute positions in the content area) and are found by name (the Qt objectName). A
// document window carries a menu bar in its frame above the content area, which keeps the
// layout's size. A movable modal window has no close box and blocks the other windows.
//
// The Tab key goes through the controls as they lie on the screen: top to bottom, and left
// to right among those at one height (hidden and disabled ones are passed over). Return and
// Enter press the default button, Escape a button that Escape presses, while it is shown
// and enabled.
//
// Invariants: every handler of a window runs through runHandler; a window closes once: its
// Close handler runs, it leaves the list of open windows, emits closed() and is released.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

class QVBoxLayout;

namespace ui {

class MenuBar;

class ControlNotFoundException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Frame { Document, MovableModal };

class Window : public QWidget {
  Q_OBJECT

 public:
  Window(const QString& title, QSize contentSize, QColor background, Frame frame);
  ~Window() override;

  // Handlers; the window classes override the ones they have.
  virtual void Open() {}
  virtual void Close() {}
  virtual void EnableMenuItems(MenuBar& /*menus*/) {}

  // Orders the Tab key's way through the controls, runs Open, then shows the window.
  void openAndShow();
  // Windows created and not yet closed, oldest first.
  static QList<Window*> openWindows();

  QWidget* content() const { return content_; }
  // The control of that name and class; throws ControlNotFoundException when there is none.
  template <class Control>
  Control& control(const QString& name) const {
    if (auto* found = content_->findChild<Control*>(name, Qt::FindDirectChildrenOnly))
      return *found;
    throw ControlNotFoundException("no control " + name.toStdString() + " in window " +
                                   windowTitle().toStdString());
  }

  Frame frame() const { return frame_; }
  void setMenuBar(MenuBar* menus);
  MenuBar* menuBar() const { return menus_; }

  // Handlers of control events and menu items, run through runHandler.
  void onAction(const QString& pushButton, std::function<void()> handler);
  void onDoubleClick(const QString& listBox, std::function<void()> handler);
  void onChange(const QString& listBox, std::function<void()> handler);
  void onMenu(const QString& item, std::function<void()> handler);
  // Menu item names are compared without regard to letter case.
  bool hasMenuHandler(const QString& item) const;
  void runMenuHandler(const QString& item);

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void orderTabsByPlace();
  QWidget* content_;
  QVBoxLayout* frameLayout_;
  MenuBar* menus_ = nullptr;
  Frame frame_;
  bool closed_ = false;
  QHash<QString, std::function<void()>> menuHandlers_;
};

}  // namespace ui
