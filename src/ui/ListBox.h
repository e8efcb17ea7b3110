// List box: rows of one or more columns, an optional heading row, bold cells, column widths
// given as text ("1,85,35,150,85"), single selection. Rows and columns count from 0; reading
// or writing a cell outside the list is an error (OutOfBoundsException).
// Events: DoubleClick (anywhere in the list) and Change (the selection changed).
#pragma once

#include <QTreeWidget>
#include <stdexcept>

#include "ui/Controls.h"

namespace ui {

class Window;

class OutOfBoundsException : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

struct ListBoxOptions {
  Looks looks;
  int columnCount = 1;
  bool hasHeading = false;
  QString columnWidths;
};

class ListBox : public QTreeWidget {
  Q_OBJECT

 public:
  ListBox(Window& window, const Placement& at, const ListBoxOptions& options = {});

  // Adds a row at the end with text in its first cell.
  void AddRow(const QString& text);
  // The index of the row added last; -1 when the list is empty.
  int LastIndex() const;
  int ListCount() const { return topLevelItemCount(); }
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

  int ColumnCount() const { return columnCount(); }
  void SetColumnCount(int count);
  void SetHeading(int column, const QString& heading);
  // Widths in pixels separated by commas; columns without a number keep their width.
  void SetColumnWidths(const QString& widths);

 signals:
  void DoubleClick();
  void Change();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QTreeWidgetItem& cellItem(int row, int column) const;
  int lastAdded_ = -1;
};

}  // namespace ui
