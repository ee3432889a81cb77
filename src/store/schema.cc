#include "store/schema.h"

namespace tavo::store {

std::size_t TableDef::columnIndex(const std::string& name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return columns.size();
}

}  // namespace tavo::store
