// List box: rows of one or more columns, an optional heading row, bold cells, column widths
// given as text ("1,85,35,150,85"), single selection. Rows and columns count from 0; reading
// or writing a cell outside the list is an error (OutOfBoundsException).
// Events: DoubleClick (anywhere in the list, or Return or Enter on a row) and Change (the
// selection changed). A cell whose text the list shows shortened shows the whole text as its
// tool tip.
//
// The rows live in a table model (ListRows) shown by a tree view without root decoration;
// rows added at the end reach the view in one batch.
#pragma once

#include <QTreeView>
#include <stdexcept>

#include "ui/Controls.h"

namespace ui {

class ListRows;
class Window;

class OutOfBoundsException : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

struct ListBoxOptions {
  Looks looks{};
  int columnCount = 1;
  bool hasHeading = false;
  QString columnWidths{};
};

class ListBox : public QTreeView {
  Q_OBJECT

 public:
  ListBox(Window& window, const Placement& at, const ListBoxOptions& options = {});

  // Adds a row at the end with text in its first cell.
  void AddRow(const QString& text);
  // The index of the row added last; -1 when the list is empty.
  int LastIndex() const;
  int ListCount() const;
  // The selected row; -1 when none is selected.
  int ListIndex() const;
  void SetListIndex(int row);  // -1 clears the selection
  // The first cell of the selected row; empty when none is selected.
  QString Text() const;
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  bool CellBold(int row, int column) const;
  void SetCellBold(int row, int column, bool bold);
  void DeleteAllRows();

  int ColumnCount() const;
  void SetColumnCount(int count);
  QString Heading(int column) const;
  void SetHeading(int column, const QString& heading);
  // Widths in pixels separated by commas; columns without a number keep their width.
  void SetColumnWidths(const QString& widths);
  // Orders the rows by the texts of a column, as a click on a heading may.
  void SortRows(int column, Qt::SortOrder order);

  // Where a row is shown in the viewport (all its columns), scrolled into view first; and
  // the row shown at a point of the viewport, -1 for none.
  QRect RowRect(int row);
  int RowAt(const QPoint& point);

 signals:
  void DoubleClick();
  void Change();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A key that moves the keyboard's focus frame selects the row it moves to. Return or Enter
  // on the selected row, or on the row with the keyboard's focus frame (it is
  // selected first), is a double-click on it; on no row it does nothing.
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void requireCell(int row, int column) const;
  ListRows* rows_;
  int lastAdded_ = -1;
  QPersistentModelIndex framedRow_;  // the row with the focus frame, while the focus is away
};

}  // namespace ui
