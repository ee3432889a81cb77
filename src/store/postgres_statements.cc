/*
 * Builds SQL text from table descriptions and never talks to the server. Small helpers produce the
 * quoted column lists, key lists and key conditions that the public functions join into
 * statements. The order of columns and of key parts in a TableDef therefore fixes the order in
 * which callers bind parameters and read results.
 */
#include "store/postgres_statements.h"

#include <cstddef>

#include "store/sqlite_statements.h"

namespace tavo::store::postgres {

namespace {

using sqlite::quoted;

// Dates are the one type here that accepts null and has no default; the others are NOT NULL with
// an empty or zero default.
const char* declaredType(ColumnType type) {
  switch (type) {
    case ColumnType::kText:
      return "TEXT COLLATE \"C\" NOT NULL DEFAULT ''";
    case ColumnType::kInteger:
      return "BIGINT NOT NULL DEFAULT 0";
    case ColumnType::kReal:
      return "DOUBLE PRECISION NOT NULL DEFAULT 0";
    case ColumnType::kDate:
      return "TEXT COLLATE \"C\"";
  }
  return "TEXT";
}

std::string parameter(std::size_t index) {
  return "$" + std::to_string(index + 1);
}

std::string columnList(const TableDef& table) {
  std::string list;
  for (const ColumnDef& column : table.columns) {
    if (!list.empty()) list += ", ";
    list += quoted(column.name);
  }
  return list;
}

std::string keyList(const TableDef& table) {
  std::string list;
  for (std::size_t index : table.key) {
    if (!list.empty()) list += ", ";
    list += quoted(table.columns[index].name);
  }
  return list;
}

// With key {2, 0}, the condition by key position is c2 = $1 AND c0 = $2, for callers that bind
// only the key. By column it is c2 = $3 AND c0 = $1, for callers that bind a whole row.
std::string keyCondition(const TableDef& table, bool byColumn) {
  std::string condition;
  for (std::size_t j = 0; j < table.key.size(); ++j) {
    if (!condition.empty()) condition += " AND ";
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

std::string createTable(const TableDef& table) {
  std::string sql = "CREATE TABLE " + quoted(table.name) + " (";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += quoted(table.columns[i].name) + " " + declaredType(table.columns[i].type);
  }
  return sql + ")";
}

std::string createKeyIndex(const TableDef& table) {
  return "CREATE UNIQUE INDEX " + quoted(sqlite::keyIndexName(table)) + " ON " +
         quoted(table.name) + " (" + keyList(table) + ")";
}

std::string selectByKey(const TableDef& table) {
  return "SELECT " + columnList(table) + " FROM " + quoted(table.name) + " WHERE " +
         keyCondition(table, false);
}

// For a key (a, b) with `after` set this gives WHERE (a, b) > ($1, $2) ORDER BY a, b LIMIT $3. The
// comparison is lexicographic: from (1, 5) it goes on to (1, 6) and (2, 0), while testing each
// column apart would lose (2, 0).
std::string selectFrom(const TableDef& table, bool after) {
  std::string parameters;
  for (std::size_t j = 0; j < table.key.size(); ++j) {
    if (j > 0) parameters += ", ";
    parameters += parameter(j);
  }
  // The row comparison walks the unique index from the position on.
  return "SELECT " + columnList(table) + " FROM " + quoted(table.name) + " WHERE (" +
         keyList(table) + ") " + (after ? ">" : ">=") + " (" + parameters + ") ORDER BY " +
         keyList(table) + " LIMIT " + parameter(table.key.size());
}

std::string insertRow(const TableDef& table) {
  std::string parameters;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) parameters += ", ";
    parameters += parameter(i);
  }
  // No conflict target is named, so a clash on any unique index skips the row.
  return "INSERT INTO " + quoted(table.name) + " (" + columnList(table) + ") VALUES (" +
         parameters + ") ON CONFLICT DO NOTHING";
}

std::string updateRow(const TableDef& table) {
  std::string assignments;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    // Key columns are left out of SET but keep their numbers. With columns a, b, c and key a, the
    // text is SET b = $2, c = $3 WHERE a = $1, so the whole row is bound once.
    if (isKeyColumn(table, i)) continue;
    if (!assignments.empty()) assignments += ", ";
    assignments += quoted(table.columns[i].name) + " = " + parameter(i);
  }
  // SET needs at least one assignment. When every column is in the key, the first is set to its
  // own value, so the statement still finds the row.
  if (assignments.empty()) {
    std::size_t first = table.key.front();
    assignments = quoted(table.columns[first].name) + " = " + parameter(first);
  }
  // Parameters a table made of its key alone does not set are still typed by the condition.
  return "UPDATE " + quoted(table.name) + " SET " + assignments + " WHERE " +
         keyCondition(table, true);
}

std::string deleteByKey(const TableDef& table) {
  return "DELETE FROM " + quoted(table.name) + " WHERE " + keyCondition(table, false);
}

std::string countRows(const TableDef& table) {
  return "SELECT count(*) FROM " + quoted(table.name);
}

std::string anyRow(const TableDef& table) {
  // EXISTS can stop at the first row, where a count visits them all.
  return "SELECT EXISTS (SELECT 1 FROM " + quoted(table.name) + ")";
}

std::string deleteAll(const TableDef& table) {
  // DELETE lets other transactions go on reading the old rows until the commit; TRUNCATE would
  // lock them out.
  return "DELETE FROM " + quoted(table.name);
}

std::string copyIn(const TableDef& table) {
  return "COPY " + quoted(table.name) + " (" + columnList(table) + ") FROM STDIN";
}

std::string selectAll(const TableDef& table) {
  return "SELECT " + columnList(table) + " FROM " + quoted(table.name) + " ORDER BY " +
         keyList(table);
}

}  // namespace tavo::store::postgres
