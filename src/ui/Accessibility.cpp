// The accessibility interfaces of windows, content areas and multi-line edit fields; see
// Accessibility.h.
#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QTextDocument>
#include <algorithm>

#include "ui/EditField.h"
#include "ui/KeptCharacters.h"
#include "ui/LimitedTextEdit.h"
#include "ui/Window.h"

namespace ui {

namespace {

class WindowView : public QAccessibleWidget {
 public:
  explicit WindowView(Window* window)
      : QAccessibleWidget(window, window->frame() == Frame::MovableModal ? QAccessible::Dialog
                                                                          : QAccessible::Window) {}
};

// A window's content area: its controls, but for those outside its area.
class ContentView : public QAccessibleWidget {
 public:
  explicit ContentView(QWidget* content) : QAccessibleWidget(content, QAccessible::Client) {}

  int childCount() const override { return int(seen().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> controls = seen();
    if (index < 0 || index >= controls.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(controls.at(index));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    return int(seen().indexOf(qobject_cast<QWidget*>(child->object())));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (QWidget* control : seen()) {
      QAccessibleInterface* view = QAccessible::queryAccessibleInterface(control);
      if (view != nullptr && view->rect().contains(x, y)) return view;
    }
    return nullptr;
  }

 private:
  QList<QWidget*> seen() const {
    QList<QWidget*> controls;
    const QRect area = widget()->rect();
    for (QObject* child : widget()->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control != nullptr && !control->isWindow() && area.intersects(control->geometry()))
        controls << control;
    }
    return controls;
  }
};

// An edit field holds its editor, which takes the keys and is told as focused; the field
// itself only passes the focus on.
class EditFieldView : public QAccessibleWidget {
 public:
  explicit EditFieldView(EditField* field) : QAccessibleWidget(field, QAccessible::Client) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
  }
};

// A multi-line edit field's editor: the text as the field keeps it, positions in it being
// the document's (each line break and each kept character is one).
class PageView : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PageView(LimitedTextEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return edit()->keptText();
    return QAccessibleWidget::text(kind);
  }
  // The viewport and the scroll bars are the editor's own workings, not parts to visit.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    const QTextCursor cursor = edit()->textCursor();
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !cursor.hasSelection()) return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
  }
  int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = edit()->textCursor();
    cursor.clearSelection();
    edit()->setTextCursor(cursor);
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(clamped(startOffset));
    cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
  }
  int cursorPosition() const override { return edit()->textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(clamped(position));
    edit()->setTextCursor(cursor);
  }
  QString text(int startOffset, int endOffset) const override {
    return keptText(*edit()->document(), clamped(startOffset), clamped(endOffset));
  }
  int characterCount() const override { return edit()->document()->characterCount() - 1; }
  QRect characterRect(int offset) const override {
    QTextCursor cursor(edit()->document());
    cursor.setPosition(clamped(offset));
    QRect place = edit()->cursorRect(cursor);
    place.setWidth(edit()->fontMetrics().horizontalAdvance(text(offset, offset + 1)));
    return QRect(edit()->viewport()->mapToGlobal(place.topLeft()), place.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->cursorForPosition(edit()->viewport()->mapFromGlobal(point)).position();
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    setSelection(0, startIndex, endIndex);
    edit()->ensureCursorVisible();
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = std::max(characterCount(), offset);
    return {};
  }

 private:
  LimitedTextEdit* edit() const { return static_cast<LimitedTextEdit*>(widget()); }
  int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* viewFor(const QString& /*className*/, QObject* object) {
  if (auto* window = qobject_cast<Window*>(object)) return new WindowView(window);
  if (auto* edit = qobject_cast<LimitedTextEdit*>(object)) return new PageView(edit);
  if (auto* field = qobject_cast<EditField*>(object)) return new EditFieldView(field);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget != nullptr && qobject_cast<Window*>(widget->parentWidget()) != nullptr &&
      static_cast<Window*>(widget->parentWidget())->content() == widget)
    return new ContentView(widget);
  return nullptr;
}

}  // namespace

void installAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(viewFor);
    return true;
  }();
  (void)installed;
}

}  // namespace ui
