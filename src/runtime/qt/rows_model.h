// The rows a list or tree control shows, as a Qt item model: columns, a mark per row for lists
// that keep marks, and for trees the hierarchy that the rows' levels make (a row's parent is the
// nearest row above it with a smaller depth). GUI thread only.
//
// The model only shows the mirror: toggling a mark through it does not change it but tells
// `onMarkToggled`, and the mark changes when the runtime has taken the user's action and the
// window is redisplayed.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <vector>

#include "runtime/window.h"

namespace tavo::rt::qt {

class RowsModel : public QAbstractItemModel {
 public:
  // A row's colours when it is selected, as QColor (invalid: the control's default).
  static constexpr int kSelectedForegroundRole = Qt::UserRole + 1;
  static constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;

  // `cellTips`: a cell's tooltip is its whole text (for a control without a tooltip of its own).
  RowsModel(std::vector<ColumnSpec> columns, bool marks, bool tree, bool cellTips, QObject* parent);

  // Shows `rows`, telling the views the least change that gets them there.
  void setRows(std::vector<RowView> rows);
  const std::vector<RowView>& rows() const { return rows_; }

  // A row counted from 0 over all rows (the list's own numbering), and back.
  int rowOf(const QModelIndex& index) const;
  QModelIndex indexOf(int row, int column = 0) const;
  bool hasChildRows(int row) const;

  // The user toggled the mark of `row` (from 0).
  std::function<void(int row)> onMarkToggled;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void rebuildHierarchy();
  bool sameShape(const std::vector<RowView>& rows) const;

  std::vector<ColumnSpec> columns_;
  bool marks_;
  bool tree_;
  bool cellTips_;
  std::vector<RowView> rows_;
  std::vector<int> parent_;                 // per row, -1 at the top
  std::vector<int> position_;               // per row, its place among its parent's children
  std::vector<std::vector<int>> children_;  // [parent + 1]: the rows under it, in order
};

bool sameRow(const RowView& a, const RowView& b);

}  // namespace tavo::rt::qt
