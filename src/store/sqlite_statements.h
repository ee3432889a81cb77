// The SQL text of the SQLite engine's statements, made from the static table descriptions only:
// names are quoted, and every value is a numbered parameter. A row's value i is always parameter
// i + 1, so one row binds the same way into every statement that takes a whole row; a key's
// value j is parameter j + 1 in the statements that take a key.
#pragma once

#include <string>

#include "store/schema.h"

namespace tavo::store::sqlite {

// `name` as an SQL identifier.
std::string quoted(const std::string& name);

// The unique index of the table's key: "<table>_<key name in lower case>" ("arh_arhllave").
std::string keyIndexName(const TableDef& table);

std::string createTable(const TableDef& table);
std::string createKeyIndex(const TableDef& table);

// Every column, in record order, of the record with the key.
std::string selectByKey(const TableDef& table);
// Every column of the records whose key is at or after the key (strictly after, with `after`), in
// key order; the unique index serves both the condition and the order.
std::string selectFrom(const TableDef& table, bool after);
// Takes a whole row.
std::string insertRow(const TableDef& table);
// Takes `rows` whole rows, row r's value i as parameter r × columns + i + 1; a row whose key is
// already in is skipped.
std::string insertRowsOrIgnore(const TableDef& table, std::size_t rows);
// The rows added after the row `?1`, in a table only ever appended to.
std::string deleteAfterRowid(const TableDef& table);
// Takes a whole row: sets the columns that are not part of the key on the row's key.
std::string updateRow(const TableDef& table);
std::string deleteByKey(const TableDef& table);
std::string countRows(const TableDef& table);
std::string deleteAll(const TableDef& table);
// Every row of the table of the same name in the attached database `fromSchema` into the main
// database's table. Without an order, into an empty table, SQLite copies the rows and the key
// index as they stand instead of inserting them one by one; a table that holds rows takes them
// best in key order.
std::string copyAll(const TableDef& table, const std::string& fromSchema, bool inKeyOrder);

}  // namespace tavo::store::sqlite
