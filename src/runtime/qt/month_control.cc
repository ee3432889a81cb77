// A month's days as a grid: a week a line, Monday first, as the suite's calendar picker shows
// them. The list underneath keeps one row a day, so a day picked here is the row selected.
#include <QHeaderView>
#include <QTableWidget>
#include <string_view>

#include "platform/fixed_text.h"
#include "runtime/qt/control_widget.h"

namespace tavo::rt::qt {

namespace {

constexpr int kWeeks = 6;
constexpr int kDays = 7;
constexpr int kDayRole = Qt::UserRole + 1;  // the list's row of the day a cell shows

// 0 for Monday ... 6 for Sunday; 0 for a name that is none.
int weekdayOf(std::string_view name) {
  for (int d = 0; d < kDays; ++d) {
    if (sameName(name, kWeekdayNames[d])) return d;
  }
  return 0;
}

class MonthControl : public ControlWidget {
 public:
  MonthControl(const ControlContext& context, int index, QWidget* parent)
      : ControlWidget(context, index), grid_(new QTableWidget(kWeeks, kDays, parent)) {
    QStringList heads;
    for (const char* name : kWeekdayNames) heads << QString::fromUtf8(name).left(2);
    grid_->setHorizontalHeaderLabels(heads);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int cell = grid_->fontMetrics().horizontalAdvance(QStringLiteral("000")) + kEntryPadding;
    int line = grid_->fontMetrics().height() + 8;
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setDefaultSectionSize(cell);
    grid_->verticalHeader()->setDefaultSectionSize(line);
    int frame = 2 * grid_->frameWidth();
    grid_->setFixedSize(cell * kDays + frame,
                        line * kWeeks + grid_->horizontalHeader()->sizeHint().height() + frame);
    adopt(grid_);
  }

  void connectUser() override {
    QObject::connect(grid_, &QTableWidget::currentCellChanged, grid_, [this](int row, int column) {
      if (showing_) return;
      if (int day = dayAt(row, column); day >= 0) {
        unlessRefused(context_.core->userSelect(index_, day + 1));
      }
    });
    // A double click picks the day as the window's default button would.
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, grid_, [this](int row, int column) {
      if (dayAt(row, column) >= 0 && context_.pressDefault) context_.pressDefault();
    });
  }

 protected:
  void showOwn(const ControlView& view, const ControlView& was, bool first) override {
    showing_ = true;
    bool rowsChanged = first || !sameRows(view.rows, was.rows);
    if (rowsChanged) {
      grid_->clearContents();
      int offset = view.rows.empty() || view.rows.front().cells.size() < 2
                       ? 0
                       : weekdayOf(rtrim(view.rows.front().cells[1]));
      for (int day = 0; day < static_cast<int>(view.rows.size()) && offset + day < kWeeks * kDays;
           ++day) {
        const auto& cells = view.rows[static_cast<std::size_t>(day)].cells;
        QString number = cells.empty() ? QString() : qs(ltrim(rtrim(cells.front())));
        while (number.size() > 1 && number.front() == QLatin1Char('0')) number.remove(0, 1);
        auto* item = new QTableWidgetItem(number);
        item->setTextAlignment(Qt::AlignCenter);
        item->setData(kDayRole, day);
        grid_->setItem((offset + day) / kDays, (offset + day) % kDays, item);
      }
    }
    if (rowsChanged || view.selected != was.selected) {
      grid_->clearSelection();
      for (int r = 0; r < kWeeks; ++r) {
        for (int c = 0; c < kDays; ++c) {
          if (dayAt(r, c) == view.selected - 1) grid_->setCurrentCell(r, c);
        }
      }
    }
    showing_ = false;
  }

 private:
  // The list row of the day in a cell; -1 for a cell outside the month.
  int dayAt(int row, int column) const {
    QTableWidgetItem* item = grid_->item(row, column);
    return item ? item->data(kDayRole).toInt() : -1;
  }

  QTableWidget* grid_;
  bool showing_ = false;  // the mirror is being shown: not the user's doing
};

}  // namespace

std::unique_ptr<ControlWidget> makeMonth(const ControlContext& context, int index,
                                         QWidget* parent) {
  return std::make_unique<MonthControl>(context, index, parent);
}

}  // namespace tavo::rt::qt
