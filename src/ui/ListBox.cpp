// List boxes over a table model; see ListBox.h. Adding a row tells the wait cursor that
// work goes on.
#include "ui/ListBox.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include "ui/BusyCursor.h"
#include "ui/ListRows.h"
#include "ui/Window.h"

namespace ui {

ListBox::ListBox(Window& window, const Placement& at, const ListBoxOptions& options)
    : QTreeView(window.content()), rows_(new ListRows(std::max(options.columnCount, 1), this)) {
  place(*this, at, options.looks);
  // The model must be in place before the widths and the connection below: the header has no
  // columns to size without it, and setModel gives the view a new selection model.
  setModel(rows_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Lets the view take one row's height for all of them instead of measuring each row of a long
  // list.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setMinimumSectionSize(0);  // a column may be one pixel wide
  header()->setSectionsMovable(false);
  setHeaderHidden(!options.hasHeading);
  if (!options.columnWidths.isEmpty()) SetColumnWidths(options.columnWidths);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::Change);
}

int ListBox::ListCount() const { return rows_->rows(); }

int ListBox::ColumnCount() const { return rows_->columns(); }

// At least one column stays, because the rows are counted by the first column and a new row's text
// goes there.
void ListBox::SetColumnCount(int count) { rows_->setColumns(std::max(count, 1)); }

void ListBox::AddRow(const QString& text) {
  busy::stillWorking();  // long fills add their rows one by one
  rows_->addRow(text);
  lastAdded_ = ListCount() - 1;  // added at the end: no search through the rows
}

int ListBox::LastIndex() const { return ListCount() == 0 ? -1 : lastAdded_; }

int ListBox::ListIndex() const {
  // A row counts as selected here when all its columns are, which selecting by rows ensures;
  // single selection leaves at most one.
  const QModelIndexList selected = selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::SetListIndex(int row) {
  if (row < 0) {
    clearSelection();
    return;
  }
  requireCell(row, 0);
  rows_->announce();
  const QModelIndex chosen = rows_->index(row, 0);
  if (hasFocus()) {
    setCurrentIndex(chosen);
    return;
  }
  // Without the focus, the row gets the focus frame when the focus comes.
  selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  framedRow_ = chosen;
}

QString ListBox::Text() const {
  const int row = ListIndex();
  return row < 0 ? QString() : rows_->text(row, 0);
}

void ListBox::requireCell(int row, int column) const {
  // ListCount includes rows not yet announced, so the cells of a row can be filled right after
  // AddRow.
  if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
    throw OutOfBoundsException("list box " + objectName().toStdString() + ": no cell (" +
                               std::to_string(row) + ", " + std::to_string(column) + ")");
}

QString ListBox::Cell(int row, int column) const {
  requireCell(row, column);
  return rows_->text(row, column);
}

void ListBox::SetCell(int row, int column, const QString& text) {
  requireCell(row, column);
  rows_->setText(row, column, text);
}

bool ListBox::CellBold(int row, int column) const {
  requireCell(row, column);
  return rows_->bold(row, column);
}

void ListBox::SetCellBold(int row, int column, bool bold) {
  requireCell(row, column);
  rows_->setBold(row, column, bold);
}

void ListBox::DeleteAllRows() {
  // Must be read before the rows go, since the reset takes the selection with it.
  const bool hadSelection = ListIndex() >= 0;
  rows_->removeAll();
  lastAdded_ = -1;
  // Emptying the model drops the selection without a selection signal.
  if (hadSelection) emit Change();
}

QString ListBox::Heading(int column) const {
  if (column < 0 || column >= ColumnCount())
    throw OutOfBoundsException("list box " + objectName().toStdString() + ": no column " + std::to_string(column));
  return rows_->heading(column);
}

void ListBox::SetHeading(int column, const QString& heading) {
  Heading(column);  // a column outside the list is an error
  rows_->setHeading(column, heading);
}

void ListBox::SetColumnWidths(const QString& widths) {
  const QStringList parts = widths.split(QLatin1Char(','));
  // Widths beyond the last column are ignored, and a negative or unreadable one leaves its column
  // alone: "40,x,60" sets columns 0 and 2 only.
  for (int column = 0; column < parts.size() && column < ColumnCount(); ++column) {
    bool isNumber = false;
    const int width = parts.at(column).trimmed().toInt(&isNumber);
    if (isNumber && width >= 0) setColumnWidth(column, width);
  }
}

void ListBox::SortRows(int column, Qt::SortOrder order) { rows_->sortRows(column, order); }

QRect ListBox::RowRect(int row) {
  requireCell(row, 0);
  rows_->announce();
  const QModelIndex first = rows_->index(row, 0);
  // Scrolling comes before measuring, because visualRect answers in viewport coordinates at the
  // current scroll position.
  scrollTo(first);
  // The first and last cells span the whole row, as the header's sections cannot be moved.
  return visualRect(first) | visualRect(rows_->index(row, ColumnCount() - 1));
}

int ListBox::RowAt(const QPoint& point) {
  // Without this, a point over a row added just now would be taken for empty space.
  rows_->announce();
  const QModelIndex at = indexAt(point);
  return at.isValid() ? at.row() : -1;
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  // Sent wherever the click falls, so a receiver may find ListIndex() at -1.
  emit DoubleClick();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
    QTreeView::keyPressEvent(event);
    // A key that leaves the focus frame on a row without selecting it (Home on the row that
    // already has the frame, say) selects it too: the framed row is the selected one.
    const QModelIndex framed = currentIndex();
    if (!(event->modifiers() & Qt::ControlModifier) && framed.isValid() &&
        !selectionModel()->isRowSelected(framed.row()))
      SetListIndex(framed.row());
    return;
  }
  if (ListIndex() < 0 && currentIndex().isValid()) SetListIndex(currentIndex().row());
  if (ListIndex() >= 0) emit DoubleClick();
  event->accept();
}

void ListBox::focusInEvent(QFocusEvent* event) {
  if (!currentIndex().isValid() && framedRow_.isValid())
    selectionModel()->setCurrentIndex(framedRow_, QItemSelectionModel::NoUpdate);
  QTreeView::focusInEvent(event);
}

void ListBox::focusOutEvent(QFocusEvent* event) {
  // The row with the focus frame is the cell a screen reader tells as focused: it is so only
  // while the list has the focus, and gets the frame back when the focus returns.
  if (currentIndex().isValid()) framedRow_ = currentIndex();
  selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  QTreeView::focusOutEvent(event);
}

bool ListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex cell = indexAt(help->pos());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect shown = visualRect(cell);
    // The delegate's size hint is the width the cell needs with its own font, bold included. A
    // text needing 120 pixels in a column of 85 gets the tip; one that fits falls through to the
    // base class.
    if (cell.isValid() && itemDelegateForIndex(cell)->sizeHint(option, cell).width() > shown.width()) {
      // Passing the cell's rectangle makes the tip disappear once the mouse leaves that cell.
      QToolTip::showText(help->globalPos(), cell.data().toString(), viewport(), shown);
      return true;
    }
  }
  return QTreeView::viewportEvent(event);
}

}  // namespace ui
