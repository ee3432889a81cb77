/*
 * Finds a column's position by name and builds the lowest key from which a reading of a table
 * starts.
 */
#include "store/schema.h"

#include <limits>

namespace tavo::store {

std::size_t TableDef::columnIndex(const std::string& name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return columns.size();
}

Row firstKey(const TableDef& table) {
  Row key;
  for (std::size_t index : table.key) {
    switch (table.columns[index].type) {
      case ColumnType::kInteger:
        key.emplace_back(std::numeric_limits<std::int64_t>::min());
        break;
      case ColumnType::kReal:
        key.emplace_back(-std::numeric_limits<double>::infinity());
        break;
      case ColumnType::kText:
      case ColumnType::kDate:
        // The empty string sorts before other text; dates are text too, so it also precedes a date
        // such as "2024-01-31".
        key.emplace_back(std::string());
        break;
    }
  }
  return key;
}

}  // namespace tavo::store
