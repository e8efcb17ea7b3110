// List boxes over QTreeWidget without root decoration. Adding a row tells the wait cursor
// that work goes on.
#include "ui/ListBox.h"

#include <QHeaderView>

#include "ui/BusyCursor.h"
#include "ui/Window.h"

namespace ui {

ListBox::ListBox(Window& window, const Placement& at, const ListBoxOptions& options)
    : QTreeWidget(window.content()) {
  place(*this, at, options.looks);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setMinimumSectionSize(0);  // a column may be one pixel wide
  header()->setSectionsMovable(false);
  setHeaderHidden(!options.hasHeading);
  headerItem()->setText(0, QLatin1String(""));
  SetColumnCount(options.columnCount);
  if (!options.columnWidths.isEmpty()) SetColumnWidths(options.columnWidths);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &ListBox::Change);
}

void ListBox::SetColumnCount(int count) {
  const int before = columnCount();
  setColumnCount(std::max(count, 1));
  // New columns start without a heading (Qt would number them).
  for (int column = before; column < columnCount(); ++column)
    headerItem()->setText(column, QLatin1String(""));
}

void ListBox::AddRow(const QString& text) {
  busy::stillWorking();  // long fills add their rows one by one
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, text);
  lastAdded_ = topLevelItemCount() - 1;  // added at the end: no search through the rows
}

int ListBox::LastIndex() const { return ListCount() == 0 ? -1 : lastAdded_; }

int ListBox::ListIndex() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::SetListIndex(int row) {
  if (row < 0) {
    clearSelection();
    return;
  }
  setCurrentItem(&cellItem(row, 0));
}

QString ListBox::Text() const {
  const int row = ListIndex();
  return row < 0 ? QString() : topLevelItem(row)->text(0);
}

QTreeWidgetItem& ListBox::cellItem(int row, int column) const {
  if (row < 0 || row >= ListCount() || column < 0 || column >= columnCount())
    throw OutOfBoundsException("list box " + objectName().toStdString() + ": no cell (" +
                               std::to_string(row) + ", " + std::to_string(column) + ")");
  return *topLevelItem(row);
}

QString ListBox::Cell(int row, int column) const { return cellItem(row, column).text(column); }

void ListBox::SetCell(int row, int column, const QString& text) {
  cellItem(row, column).setText(column, text);
}

bool ListBox::CellBold(int row, int column) const {
  return cellItem(row, column).font(column).bold();
}

void ListBox::SetCellBold(int row, int column, bool bold) {
  QTreeWidgetItem& item = cellItem(row, column);
  QFont font = item.font(column);
  font.setBold(bold);
  item.setFont(column, font);
}

void ListBox::DeleteAllRows() {
  clear();
  lastAdded_ = -1;
}

void ListBox::SetHeading(int column, const QString& heading) {
  if (column < 0 || column >= columnCount())
    throw OutOfBoundsException("list box " + objectName().toStdString() + ": no column " +
                               std::to_string(column));
  headerItem()->setText(column, heading);
}

void ListBox::SetColumnWidths(const QString& widths) {
  const QStringList parts = widths.split(QLatin1Char(','));
  for (int column = 0; column < parts.size() && column < columnCount(); ++column) {
    bool isNumber = false;
    const int width = parts.at(column).trimmed().toInt(&isNumber);
    if (isNumber && width >= 0) setColumnWidth(column, width);
  }
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  emit DoubleClick();
}

}  // namespace ui
