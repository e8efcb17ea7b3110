// The rows of a list box; see ListRows.h.
#include "ui/ListRows.h"

#include <QFont>
#include <QMetaObject>
#include <algorithm>
#include <numeric>

namespace ui {

ListRows::ListRows(int columnCount, QObject* parent) : QAbstractTableModel(parent) { setColumns(columnCount); }

void ListRows::addRow(const QString& first) {
  texts_[0].push_back(first);
  bold_[0].push_back(false);
  // The other columns get an empty entry too, or their row counts would fall behind the first
  // column's, from which rows() is read.
  for (size_t column = 1; column < texts_.size(); ++column) {
    texts_[column].emplace_back();
    bold_[column].push_back(false);
  }
  // A thousand rows added before the event loop runs queue one call, not a thousand.
  if (!announcing_) {
    announcing_ = true;
    QMetaObject::invokeMethod(this, &ListRows::announce, Qt::QueuedConnection);
  }
}

void ListRows::announce() {
  // Cleared even if there is nothing to tell. A direct call may overtake the queued one, which
  // then finds every row announced and returns; rows added in between queue a call of their own.
  announcing_ = false;
  if (announced_ >= rows()) return;
  // The range includes both ends: with 3 rows announced and 5 held, it is 3 to 4. The count that
  // rowCount reports must rise between begin and end, as views expect the old one before and the
  // new one after.
  beginInsertRows({}, announced_, rows() - 1);
  announced_ = rows();
  endInsertRows();
}

void ListRows::changed(int row, int column, int role) {
  if (row >= announced_) return;  // the views hear of the row with its texts
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at, {role});
}

void ListRows::setText(int row, int column, const QString& text) {
  texts_[size_t(column)][size_t(row)] = text;
  changed(row, column, Qt::DisplayRole);
}

void ListRows::setBold(int row, int column, bool bold) {
  bold_[size_t(column)][size_t(row)] = bold;
  changed(row, column, Qt::FontRole);
}

void ListRows::removeAll() {
  beginResetModel();
  // Each column is emptied but kept, so the column count and the headings outlast the reset.
  for (auto& column : texts_) column.clear();
  for (auto& column : bold_) column.clear();
  announced_ = 0;
  endResetModel();
}

void ListRows::setColumns(int count) {
  // Waiting rows are told first, so that the views know all rows when the columns change.
  announce();
  const int before = columns();
  // Going from 2 columns to 5 inserts 2 to 4, and going back removes 2 to 4; an equal count sends
  // neither notification.
  if (count > before) beginInsertColumns({}, before, count - 1);
  if (count < before) beginRemoveColumns({}, count, before - 1);
  // The row count is read from the first column before the resize, so new columns start at full
  // height. In the constructor there is no column yet and the count is 0.
  texts_.resize(size_t(count), std::vector<QString>(size_t(rows())));
  bold_.resize(size_t(count), std::vector<bool>(size_t(rows()), false));
  headings_.resize(size_t(count));
  if (count > before) endInsertColumns();
  if (count < before) endRemoveColumns();
}

void ListRows::setHeading(int column, const QString& heading) {
  headings_[size_t(column)] = heading;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListRows::sortRows(int column, Qt::SortOrder order) {
  // Sorting can move a waiting row among the announced ones, but announced_ can only describe a
  // leading run of rows, so none may be waiting.
  announce();
  const std::vector<QString>& keys = texts_[size_t(column)];
  std::vector<int> placed(keys.size());  // placed[new row] = old row
  std::iota(placed.begin(), placed.end(), 0);
  // Only row numbers are sorted here. Descending order swaps the operands instead of reversing the
  // result, so equal texts keep their order both ways: b, a, b gives 1, 0, 2 ascending and 0, 2, 1
  // descending. Digits compare as text, "10" before "9".
  std::stable_sort(placed.begin(), placed.end(), [&](int a, int b) {
    return order == Qt::AscendingOrder ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
  });
  // Sent before any text moves, so that views can still save what they hold by the old rows.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The inverse of placed: the texts c, a, b give placed 1, 2, 0 and newRowOf 2, 0, 1, so old row
  // 0 is now row 2.
  std::vector<int> newRowOf(placed.size());
  for (size_t row = 0; row < placed.size(); ++row) newRowOf[size_t(placed[row])] = int(row);
  // keys refers to one of the columns moved here, so all comparing has to be finished by now.
  for (size_t c = 0; c < texts_.size(); ++c) {
    std::vector<QString> texts(placed.size());
    std::vector<bool> bold(placed.size());
    for (size_t row = 0; row < placed.size(); ++row) {
      texts[row] = std::move(texts_[c][size_t(placed[row])]);
      bold[row] = bold_[c][size_t(placed[row])];
    }
    texts_[c] = std::move(texts);
    bold_[c] = std::move(bold);
  }
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  // The selection and the current index rest on persistent indexes. Each is pointed at its row's
  // new place, or it would stay at the old number and mark another row.
  for (const QModelIndex& at : before) after << index(newRowOf[size_t(at.row())], at.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives the announced rows, not rows(): a view must not meet a row before its insertion was
// signalled. A valid parent has no children, as this is a flat table.
int ListRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : announced_; }

int ListRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns(); }

QVariant ListRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= announced_) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  if (role == Qt::FontRole && bold(index.row(), index.column())) {
    QFont font;
    font.setBold(true);
    return font;
  }
  return {};
}

QVariant ListRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns()) return {};
  return heading(section);
}

}  // namespace ui
