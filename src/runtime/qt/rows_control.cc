// Lists and trees: rows the user selects, chooses, marks and expands.
#include <QHeaderView>
#include <algorithm>

#include "runtime/qt/control_widget.h"
#include "runtime/qt/rows_model.h"
#include "runtime/qt/rows_view.h"

namespace tavo::rt::qt {

namespace {

// The rows a column's width is measured on.
constexpr int kMeasuredRows = 200;

class RowsControl : public ControlWidget {
 public:
  RowsControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), tree_(def_.kind == ControlKind::kTree) {
    rows_ = new RowsModel(def_.columns, def_.marks, tree_, def_.tip.empty(), nullptr);
    view_ = new RowsView(rows_, def_.marks, tree_, parent);
    rows_->setParent(view_);
    bool headings = std::any_of(def_.columns.begin(), def_.columns.end(),
                                [](const ColumnSpec& c) { return !c.heading.empty(); });
    view_->setHeaderHidden(!headings);
    // Every column but the last as wide as what it shows (its heading, its cells); the last
    // takes the rest, so a list whose columns fit shows no scroll bar.
    for (std::size_t c = 0; c + 1 < def_.columns.size(); ++c) {
      view_->header()->setSectionResizeMode(static_cast<int>(c), QHeaderView::ResizeToContents);
    }
    // Measured on the first rows only, so that a list of many thousand rows redisplays as fast.
    view_->header()->setResizeContentsPrecision(kMeasuredRows);
    int lines = tree_ ? 12 : 6;
    view_->setMinimumHeight(view_->fontMetrics().height() * 3 / 2 * lines);
    view_->setMinimumWidth(pixelsOfChars(24));
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (!def_.cursor.empty()) view_->viewport()->setCursor(Qt::PointingHandCursor);
    if (!def_.tip.empty()) view_->viewport()->setToolTip(qs(def_.tip));
    adopt(view_);
  }

  void connectUser() override {
    WindowCore& core = *context_.core;
    view_->onUserSelect = [this, &core](int row) {
      unlessRefused(core.userSelect(index_, row + 1));
    };
    view_->onUserChoose = [this, &core](int) { core.userAccept(index_); };
    auto mark = [this, &core](int row) { unlessRefused(core.userMark(index_, row + 1)); };
    view_->onUserMark = mark;
    rows_->onMarkToggled = mark;
    view_->onUserExpand = [this, &core](int row, bool expanded) {
      unlessRefused(core.userExpand(index_, row + 1, expanded));
    };
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    bool rowsChanged = first || !sameRows(view.rows, was.rows);
    if (rowsChanged) rows_->setRows(view.rows);
    if (tree_ && rowsChanged) view_->showLevels();
    if (rowsChanged || view.selected != was.selected) {
      view_->showSelected(view.selected - 1, first || view.selected != was.selected);
    }
  }

 private:
  const bool tree_;
  RowsModel* rows_ = nullptr;
  RowsView* view_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlWidget> makeRows(const ControlContext& context, int index, QWidget* parent) {
  return std::make_unique<RowsControl>(context, index, parent);
}

}  // namespace tavo::rt::qt
