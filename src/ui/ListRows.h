// The rows of a list box as a table model: texts by column and row, bold cells, headings.
// Rows added at the end are told to the views in one batch — when the view next needs them,
// or once the event loop runs again — so that a listing of many rows costs one notification
// and no object per row.
//
// Invariants: every column holds one text per row; the views know rows 0 to announced - 1,
// and rows after them are the ones added since, not yet told.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace ui {

class ListRows : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ListRows(int columnCount, QObject* parent = nullptr);

  int rows() const { return int(texts_.empty() ? 0 : texts_.front().size()); }
  int columns() const { return int(texts_.size()); }

  void addRow(const QString& first);
  const QString& text(int row, int column) const { return texts_[size_t(column)][size_t(row)]; }
  void setText(int row, int column, const QString& text);
  bool bold(int row, int column) const { return bold_[size_t(column)][size_t(row)]; }
  void setBold(int row, int column, bool bold);
  void removeAll();
  void setColumns(int count);  // new columns start with empty texts and no heading
  const QString& heading(int column) const { return headings_[size_t(column)]; }
  void setHeading(int column, const QString& heading);
  // Orders the rows by the texts of one column (as text, stable), keeping the selection on
  // the rows it was on.
  void sortRows(int column, Qt::SortOrder order);

  // Tells the views of the rows added since they last heard.
  void announce();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void changed(int row, int column, int role);

  std::vector<std::vector<QString>> texts_;  // by column, then row
  std::vector<std::vector<bool>> bold_;
  std::vector<QString> headings_;
  int announced_ = 0;
  bool announcing_ = false;  // an announcement is queued for the event loop
};

}  // namespace ui
