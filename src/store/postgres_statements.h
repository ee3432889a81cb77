// The SQL text of the PostgreSQL engine's statements, made from the static table descriptions
// only: names are quoted, and every value is a numbered parameter, numbered as the embedded
// engine numbers them (a row's value i is $i+1; a key's value j is $j+1).
//
// Text columns compare byte by byte (COLLATE "C"), as the embedded engine's BINARY collation
// does, so that reading from a position visits rows in the same order on both engines.
#pragma once

#include <string>

#include "store/schema.h"

namespace tavo::store::postgres {

std::string createTable(const TableDef& table);
// The unique index of the key, named as the embedded engine names it ("arh_arhllave").
std::string createKeyIndex(const TableDef& table);

std::string selectByKey(const TableDef& table);
// The records whose key is at or after the key (strictly after, with `after`), in key order, at
// most $k+1 of them (k: the key's size).
std::string selectFrom(const TableDef& table, bool after);
// Takes a whole row. A row whose key is there already is not added, and no error breaks the
// transaction: the caller tells a repeated key by no row being added.
std::string insertRow(const TableDef& table);
std::string updateRow(const TableDef& table);
std::string deleteByKey(const TableDef& table);
std::string countRows(const TableDef& table);
std::string anyRow(const TableDef& table);
std::string deleteAll(const TableDef& table);
// COPY of every column, in record order, from the client in text format.
std::string copyIn(const TableDef& table);
// Every column of every record in key order, for a whole-table read (the checksum of a copy).
std::string selectAll(const TableDef& table);

}  // namespace tavo::store::postgres
