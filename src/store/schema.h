// The description of the suite's data files: one table per file, its columns in record order with
// their types and widths, and its key. The store creates its tables from these descriptions and
// docs/data-files.md documents them, record layout included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavo::store {

enum class ColumnType {
  kText,     // TEXT, the value without trailing blanks, at most `width` characters
  kInteger,  // INTEGER, `width` bytes in the record (2, 4 or 8)
  kReal,     // REAL, 8 bytes in the record
  kDate,     // TEXT "YYYY-MM-DD", NULL for the empty date; 4 bytes in the record
};

struct ColumnDef {
  std::string name;  // the field's name, lower case ("ubicacion")
  ColumnType type;
  int width;   // characters for text, bytes otherwise
  int offset;  // byte position of the field in the record layout, counted from 1
};

struct TableDef {
  std::string name;                // table name, lower case ("arh")
  std::string prefix;              // the suite's record prefix ("ARH")
  std::string keyName;             // the suite's name of the key ("ARHLLAVE")
  std::vector<ColumnDef> columns;  // in record order
  std::vector<std::size_t> key;    // indexes into `columns`, in key order; the key is unique

  std::size_t columnIndex(const std::string& name) const;  // columns.size() when there is none
};

// A value as the engine moves it: NULL (the empty date), text, integer or real.
using Value = std::variant<std::monostate, std::string, std::int64_t, double>;
using Row = std::vector<Value>;

// The smallest key of each key column's type, from which a cursor reads every record (the
// suite's keys never hold NULL).
Row firstKey(const TableDef& table);

}  // namespace tavo::store
