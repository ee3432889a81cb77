#include "runtime/qt/rows_view.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "runtime/qt/rows_model.h"

namespace tavo::rt::qt {

RowsView::RowsView(RowsModel* model, bool marks, bool tree, QWidget* parent)
    : QTreeView(parent), rows_(model), marks_(marks) {
  setModel(model);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setRootIsDecorated(tree);
  setItemsExpandable(tree);
  // A double click chooses the row, as in the suite; the branch mark expands and contracts.
  setExpandsOnDoubleClick(false);
  header()->setStretchLastSection(true);
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (user_ && onUserExpand) onUserExpand(rows_->rowOf(index), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (user_ && onUserExpand) onUserExpand(rows_->rowOf(index), false);
  });
}

template <class Action>
void RowsView::asUser(Action action) {
  bool before = user_;
  user_ = true;
  action();
  user_ = before;
  // The selection, not the current row: the view makes a row current on its own when it gets
  // the focus, and the user's click on that row selects it without moving the current row.
  int selected = selectedRowNumber();
  if (selected >= 0 && selected != shownSelection_) {
    shownSelection_ = selected;
    if (onUserSelect) onUserSelect(selected);
  } else if (selected < 0 && shownSelection_ >= 0) {
    // A click beside the rows keeps the selection, as the suite's lists do.
    showSelected(shownSelection_, false);
  }
}

int RowsView::currentRowNumber() const {
  return rows_->rowOf(currentIndex());
}

int RowsView::selectedRowNumber() const {
  QModelIndexList selected = selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : rows_->rowOf(selected.front());
}

void RowsView::showSelected(int row, bool reveal) {
  shownSelection_ = row;
  QModelIndex index = rows_->indexOf(row);
  if (!index.isValid()) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (reveal) scrollTo(index);
}

void RowsView::showLevels() {
  const auto& rows = rows_->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int row = static_cast<int>(i);
    if (!rows_->hasChildRows(row)) continue;
    QModelIndex index = rows_->indexOf(row);
    bool expanded = rows[i].level > 0;
    if (isExpanded(index) != expanded) setExpanded(index, expanded);
  }
}

void RowsView::mousePressEvent(QMouseEvent* event) {
  asUser([&] { QTreeView::mousePressEvent(event); });
}

void RowsView::mouseReleaseEvent(QMouseEvent* event) {
  asUser([&] { QTreeView::mouseReleaseEvent(event); });
}

void RowsView::mouseDoubleClickEvent(QMouseEvent* event) {
  asUser([&] { QTreeView::mouseDoubleClickEvent(event); });
  QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && onUserChoose) onUserChoose(rows_->rowOf(index));
}

void RowsView::keyPressEvent(QKeyEvent* event) {
  int row = currentRowNumber();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0 && onUserChoose) onUserChoose(row);
      event->accept();
      return;
    case Qt::Key_Space:
      if (marks_) {
        if (row >= 0 && onUserMark) onUserMark(row);
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  asUser([&] { QTreeView::keyPressEvent(event); });
}

void RowsView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
  QStyleOptionViewItem own = option;
  QColor foreground = index.data(RowsModel::kSelectedForegroundRole).value<QColor>();
  QColor background = index.data(RowsModel::kSelectedBackgroundRole).value<QColor>();
  // The same colours whether the view has the focus or not, as the suite paints them.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    if (foreground.isValid()) own.palette.setColor(group, QPalette::HighlightedText, foreground);
    if (background.isValid()) own.palette.setColor(group, QPalette::Highlight, background);
  }
  QTreeView::drawRow(painter, own, index);
}

}  // namespace tavo::rt::qt
