/*
 * Checks the statement text against SQLite itself: a new suite database is created and closed,
 * then opened again directly through the SQLite library, read-only, to ask how it would run the
 * keyed statements on each suite table. A second test checks the quoting of names.
 */
#include "store/sqlite_statements.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "store/database.h"
#include "tests/support/temp_folder.h"

namespace tavo::store::sqlite {
namespace {

// Joins the detail text, column 3 of each plan row, with "; ". The statement is only explained, so
// its parameters can stay unbound. A failed prepare returns the error text, which then fails the
// caller's checks and shows in their message.
std::string queryPlan(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  std::string plan;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) !=
      SQLITE_OK) {
    return std::string("error: ") + sqlite3_errmsg(db);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
    plan += "; ";
  }
  sqlite3_finalize(statement);
  return plan;
}

// Reading from a position and fetching by key must walk the key's unique index, never scan or
// sort the table: the scans over a company's movements depend on it.
TEST(SqliteStatements, KeyedReadsUseTheKeysUniqueIndex) {
  test::TempFolder folder;
  std::string path = folder.at("suite.db");
  ASSERT_EQ(Database::open(path), Database::OpenResult::kCreated);
  Database::close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const TableDef* table : suiteTables()) {
    SCOPED_TRACE(table->name);
    // The opening parenthesis ends the name, so an index whose name merely starts the same way
    // does not match.
    std::string index = "INDEX " + keyIndexName(*table) + " (";
    for (const std::string& sql : {selectFrom(*table, false), selectFrom(*table, true),
                                   selectByKey(*table), updateRow(*table), deleteByKey(*table)}) {
      std::string plan = queryPlan(db, sql);
      // rfind from position 0 tests only the start of the plan. The index is looked for
      // separately, so "USING COVERING INDEX" passes too.
      EXPECT_EQ(plan.rfind("SEARCH " + table->name + " USING ", 0), 0u) << sql << ": " << plan;
      EXPECT_NE(plan.find(index), std::string::npos) << sql << ": " << plan;
      // SQLite reports a sorting step as a temporary b-tree.
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << ": " << plan;
    }
  }
  sqlite3_close(db);
}

TEST(SqliteStatements, NamesAreQuoted) {
  EXPECT_EQ(quoted("arh"), "\"arh\"");
  EXPECT_EQ(quoted("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace tavo::store::sqlite
