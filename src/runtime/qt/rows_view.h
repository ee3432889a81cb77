// The view of a list or tree control. It tells apart what the user does (a click, a key) from
// what the window's redisplay does to it, and reports only the user's doing: a row selected,
// a row chosen (double click, Enter), a mark toggled with the space bar, a tree row expanded or
// contracted. Selected rows are painted in the row's own selected colours. GUI thread only.
#pragma once

#include <QTreeView>
#include <functional>

namespace tavo::rt::qt {

class RowsModel;

class RowsView : public QTreeView {
 public:
  RowsView(RowsModel* model, bool marks, bool tree, QWidget* parent);

  // Rows count from 0 over all rows of the model.
  std::function<void(int row)> onUserSelect;
  std::function<void(int row)> onUserChoose;
  std::function<void(int row)> onUserMark;
  std::function<void(int row, bool expanded)> onUserExpand;

  // Makes `row` current and selected (-1: none) without reporting it; `reveal` scrolls to it.
  void showSelected(int row, bool reveal);
  // Expands and contracts the tree's rows as their levels say, without reporting it.
  void showLevels();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

 private:
  // Runs `action` as the user's doing, and reports the row it selected.
  template <class Action>
  void asUser(Action action);
  int currentRowNumber() const;
  int selectedRowNumber() const;

  RowsModel* rows_;
  bool marks_;
  bool user_ = false;
  int shownSelection_ = -1;  // the selected row as last shown or reported
};

}  // namespace tavo::rt::qt
