/*
 * Builds SQL text by joining strings and runs none of it. Small helpers turn a table description
 * into the pieces the statements share: column list, key list, key condition, numbered parameters.
 * The statement builders join these pieces, so the numbering of parameters rests on the order of
 * the description's columns and key. Nothing is kept between calls.
 */
#include "store/sqlite_statements.h"

#include <cstddef>

#include "store/record.h"

namespace tavo::store::sqlite {

namespace {

const char* declaredType(ColumnType type) {
  // Dates are the one type declared without NOT NULL, so a date column can hold NULL; the other
  // types fall back to an empty text or zero.
  switch (type) {
    case ColumnType::kText:
      return "TEXT NOT NULL DEFAULT ''";
    case ColumnType::kInteger:
      return "INTEGER NOT NULL DEFAULT 0";
    case ColumnType::kReal:
      return "REAL NOT NULL DEFAULT 0";
    case ColumnType::kDate:
      return "TEXT";
  }
  return "TEXT";
}

// SQLite numbers parameters from 1, so index 0 becomes "?1".
std::string parameter(std::size_t index) {
  return "?" + std::to_string(index + 1);
}

std::string columnList(const TableDef& table) {
  std::string list;
  for (const ColumnDef& column : table.columns) {
    if (!list.empty()) list += ", ";
    list += quoted(column.name);
  }
  return list;
}

// Follows the key's own order, which may differ from the order of the columns. The index, the
// range condition and ORDER BY share this list, which lets the index serve all three.
std::string keyList(const TableDef& table) {
  std::string list;
  for (std::size_t index : table.key) {
    if (!list.empty()) list += ", ";
    list += quoted(table.columns[index].name);
  }
  return list;
}

// "k1 = ?a AND k2 = ?b": parameters numbered by key position (`byColumn` false) or by the key
// column's place in the row.
std::string keyCondition(const TableDef& table, bool byColumn) {
  std::string condition;
  for (std::size_t j = 0; j < table.key.size(); ++j) {
    if (!condition.empty()) condition += " AND ";
    // With a key made of columns 2 and 0, `byColumn` gives ?3 and ?1, matching a bound row;
    // without it they are ?1 and ?2, matching a bound key.
    condition +=
        quoted(table.columns[table.key[j]].name) + " = " + parameter(byColumn ? table.key[j] : j);
  }
  return condition;
}

bool isKeyColumn(const TableDef& table, std::size_t index) {
  for (std::size_t k : table.key) {
    if (k == index) return true;
  }
  return false;
}

}  // namespace

std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, or it would end the identifier early.
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string keyIndexName(const TableDef& table) {
  return table.name + "_" + detail::lowerAscii(table.keyName.c_str());
}

// No primary key is declared: uniqueness comes from createKeyIndex, and the table keeps the
// implicit rowid that deleteAfterRowid compares.
std::string createTable(const TableDef& table) {
  std::string sql = "CREATE TABLE " + quoted(table.name) + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += quoted(table.columns[i].name) + " " + declaredType(table.columns[i].type);
  }
  return sql + ")";
}

std::string createKeyIndex(const TableDef& table) {
  return "CREATE UNIQUE INDEX " + quoted(keyIndexName(table)) + " ON " + quoted(table.name) + " (" +
         keyList(table) + ")";
}

std::string selectByKey(const TableDef& table) {
  return "SELECT " + columnList(table) + " FROM " + quoted(table.name) + " WHERE " +
         keyCondition(table, false);
}

std::string selectFrom(const TableDef& table, bool after) {
  std::string parameters;
  for (std::size_t j = 0; j < table.key.size(); ++j) {
    if (j > 0) parameters += ", ";
    parameters += parameter(j);
  }
  // The row values compare from left to right: after (1, 5) come (1, 6) and also (2, 0), which a
  // separate condition on each column would lose.
  return "SELECT " + columnList(table) + " FROM " + quoted(table.name) + " WHERE (" +
         keyList(table) + ") " + (after ? ">" : ">=") + " (" + parameters + ") ORDER BY " +
         keyList(table);
}

std::string insertRow(const TableDef& table) {
  std::string parameters;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) parameters += ", ";
    parameters += parameter(i);
  }
  return "INSERT INTO " + quoted(table.name) + " (" + columnList(table) + ") VALUES (" +
         parameters + ")";
}

// `rows` must be at least 1, since VALUES with nothing after it is not valid SQL. With 3 columns,
// row 1's value 2 is index 1 × 3 + 2 = 5, so "?6".
std::string insertRowsOrIgnore(const TableDef& table, std::size_t rows) {
  std::string values;
  for (std::size_t r = 0; r < rows; ++r) {
    values += r > 0 ? ", (" : "(";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (i > 0) values += ", ";
      values += parameter(r * table.columns.size() + i);
    }
    values += ")";
  }
  return "INSERT OR IGNORE INTO " + quoted(table.name) + " (" + columnList(table) + ") VALUES " +
         values;
}

std::string deleteAfterRowid(const TableDef& table) {
  return "DELETE FROM " + quoted(table.name) + " WHERE rowid > ?1";
}

std::string updateRow(const TableDef& table) {
  std::string assignments;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    // Skipped key columns keep their numbers for the WHERE clause: for columns a, b, c with key b,
    // the text is SET a = ?1, c = ?3 WHERE b = ?2.
    if (isKeyColumn(table, i)) continue;
    if (!assignments.empty()) assignments += ", ";
    assignments += quoted(table.columns[i].name) + " = " + parameter(i);
  }
  // A table made of its key alone has nothing else to set; setting the key to itself still
  // tells whether the record exists.
  if (assignments.empty()) {
    // The key must have at least one column here. The same number appears again in the WHERE
    // clause, so one binding serves both places.
    std::size_t first = table.key.front();
    assignments = quoted(table.columns[first].name) + " = " + parameter(first);
  }
  return "UPDATE " + quoted(table.name) + " SET " + assignments + " WHERE " +
         keyCondition(table, true);
}

std::string deleteByKey(const TableDef& table) {
  return "DELETE FROM " + quoted(table.name) + " WHERE " + keyCondition(table, false);
}

std::string countRows(const TableDef& table) {
  return "SELECT count(*) FROM " + quoted(table.name);
}

std::string deleteAll(const TableDef& table) {
  return "DELETE FROM " + quoted(table.name);
}

std::string copyAll(const TableDef& table, const std::string& fromSchema, bool inKeyOrder) {
  // SELECT * matches columns by position, so both tables need the same columns in the same order.
  // The schema names tell apart two tables of one name.
  std::string sql = "INSERT INTO " + quoted("main") + "." + quoted(table.name) + " SELECT * FROM " +
                    quoted(fromSchema) + "." + quoted(table.name);
  if (inKeyOrder) sql += " ORDER BY " + keyList(table);
  return sql;
}

}  // namespace tavo::store::sqlite
