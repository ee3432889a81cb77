/*
 * Serves rows kept in one flat list to a Qt view, either as a plain list or as a tree nested by
 * each row's level. Each model index carries the flat row number as its internal id, while its
 * row() is the position among siblings; parent, sibling and child lookups go through tables
 * rebuilt from the rows. New rows come in through setRows, which signals the smallest change it
 * can recognise. A user's click on a mark goes out through a callback and leaves the stored row as
 * it was.
 */
#include "runtime/qt/rows_model.h"

#include <QBrush>
#include <QColor>
#include <cstdlib>

#include "platform/fixed_text.h"

namespace tavo::rt::qt {

namespace {

// Colours are 0x00BBGGRR; -1 is the control's default.
QColor colourOf(std::int32_t value) {
  if (value < 0) return {};
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The sign of a level plays no part in nesting: -2 and 2 are equally deep. sameRow still tells
// them apart.
int depthOf(const RowView& row) {
  return std::abs(row.level);
}

}  // namespace

bool sameRow(const RowView& a, const RowView& b) {
  return a.cells == b.cells && a.marked == b.marked && a.level == b.level && a.colours == b.colours;
}

RowsModel::RowsModel(std::vector<ColumnSpec> columns, bool marks, bool tree, bool cellTips,
                     QObject* parent)
    : QAbstractItemModel(parent),
      columns_(std::move(columns)),
      marks_(marks),
      tree_(tree),
      cellTips_(cellTips) {
  // With at least one column, the last column number is never negative and column 0 exists.
  if (columns_.empty()) columns_.push_back({});
  rebuildHierarchy();
}

// True when the hierarchy tables built for the old rows also fit the new ones, so setRows can skip
// the rebuild.
bool RowsModel::sameShape(const std::vector<RowView>& rows) const {
  if (rows.size() != rows_.size()) return false;
  if (!tree_) return true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (depthOf(rows[i]) != depthOf(rows_[i])) return false;
  }
  return true;
}

void RowsModel::setRows(std::vector<RowView> rows) {
  if (sameShape(rows)) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!sameRow(rows[i], rows_[i])) changed.push_back(static_cast<int>(i));
    }
    rows_ = std::move(rows);
    if (changed.empty()) return;
    int last = columnCount() - 1;
    if (!tree_) {
      // One range covers everything between the first and last change: rows 3 and 7 also repaint 4
      // to 6. In a tree these may have different parents, which one dataChanged range can't span.
      emit dataChanged(indexOf(changed.front()), indexOf(changed.back(), last));
    } else {
      for (int row : changed) emit dataChanged(indexOf(row), indexOf(row, last));
    }
    return;
  }
  // A list that grew at its end (a list being filled) keeps its scroll position and selection.
  bool grew = !tree_ && rows.size() > rows_.size();
  for (std::size_t i = 0; grew && i < rows_.size(); ++i) grew = sameRow(rows[i], rows_[i]);
  if (grew) {
    // Both ends are inclusive: growing from 3 rows to 5 inserts 3 to 4. The tables must be rebuilt
    // before endInsertRows, because rowCount reads them.
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows.size()) - 1);
    rows_ = std::move(rows);
    rebuildHierarchy();
    endInsertRows();
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  rebuildHierarchy();
  endResetModel();
}

// Levels 1, 2, 2, 1 give parents -1, 0, 0, -1 and positions 0, 0, 1, 1. A level that skips a step
// hangs under the nearest shallower row above it.
void RowsModel::rebuildHierarchy() {
  std::size_t n = rows_.size();
  parent_.assign(n, -1);
  position_.assign(n, 0);
  children_.assign(n + 1, {});
  std::vector<int> open;  // the chain of rows the next row may hang under
  for (std::size_t i = 0; i < n; ++i) {
    if (tree_) {
      while (!open.empty() &&
             depthOf(rows_[static_cast<std::size_t>(open.back())]) >= depthOf(rows_[i])) {
        open.pop_back();
      }
      parent_[i] = open.empty() ? -1 : open.back();
      open.push_back(static_cast<int>(i));
    }
    // Slot 0 holds the top-level rows and slot r + 1 the children of row r; parent -1 wraps round
    // to slot 0.
    auto& siblings = children_[static_cast<std::size_t>(parent_[i]) + 1];
    position_[i] = static_cast<int>(siblings.size());
    siblings.push_back(static_cast<int>(i));
  }
}

int RowsModel::rowOf(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  return static_cast<int>(index.internalId());
}

QModelIndex RowsModel::indexOf(int row, int column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
  return createIndex(position_[static_cast<std::size_t>(row)], column, static_cast<quintptr>(row));
}

bool RowsModel::hasChildRows(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return false;
  return !children_[static_cast<std::size_t>(row) + 1].empty();
}

// Here row counts within the parent; the flat number is looked up among its children.
QModelIndex RowsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  int above = parent.isValid() ? rowOf(parent) : -1;
  const auto& siblings = children_[static_cast<std::size_t>(above) + 1];
  if (static_cast<std::size_t>(row) >= siblings.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<std::size_t>(row)]));
}

QModelIndex RowsModel::parent(const QModelIndex& child) const {
  int row = rowOf(child);
  if (row < 0) return {};
  return indexOf(parent_[static_cast<std::size_t>(row)]);
}

int RowsModel::rowCount(const QModelIndex& parent) const {
  // Only cells of the first column have children, as Qt's views expect.
  if (parent.isValid() && parent.column() > 0) return 0;
  int above = parent.isValid() ? rowOf(parent) : -1;
  return static_cast<int>(children_[static_cast<std::size_t>(above) + 1].size());
}

int RowsModel::columnCount(const QModelIndex&) const {
  return static_cast<int>(columns_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
  int row = rowOf(index);
  if (row < 0) return {};
  const RowView& view = rows_[static_cast<std::size_t>(row)];
  auto column = static_cast<std::size_t>(index.column());
  switch (role) {
    case Qt::ToolTipRole:
      if (!cellTips_) return {};
      [[fallthrough]];
    case Qt::DisplayRole:
      // A row may have fewer cells than there are columns; the rest show empty.
      if (column < view.cells.size())
        return QString::fromStdString(std::string(rtrim(view.cells[column])));
      return {};
    case Qt::CheckStateRole:
      if (marks_ && column == 0) return view.marked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole:
      // A negative colour becomes an invalid QColor, so no brush is returned and the view keeps
      // its default.
      if (QColor c = colourOf(view.colours.normalForeground); c.isValid()) return QBrush(c);
      return {};
    case Qt::BackgroundRole:
      if (QColor c = colourOf(view.colours.normalBackground); c.isValid()) return QBrush(c);
      return {};
    case kSelectedForegroundRole:
      return colourOf(view.colours.selectedForeground);
    case kSelectedBackgroundRole:
      return colourOf(view.colours.selectedBackground);
    default:
      return {};
  }
}

bool RowsModel::setData(const QModelIndex& index, const QVariant&, int role) {
  if (role != Qt::CheckStateRole || !marks_ || index.column() != 0) return false;
  if (onMarkToggled) onMarkToggled(rowOf(index));
  // False because nothing has changed here: the new mark shows once setRows delivers it.
  return false;
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (marks_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  if (!hasChildRows(rowOf(index))) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= columnCount()) return {};
  return QString::fromStdString(columns_[static_cast<std::size_t>(section)].heading);
}

}  // namespace tavo::rt::qt
