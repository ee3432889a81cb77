// The SQLite engine's connection: one database handle, used by one thread only, with the
// statements it has prepared for each table.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "store/database.h"

namespace tavo::store {
class SqliteStagingTable;
}

namespace tavo::store::sqlite {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Binds a whole row, its value i to parameter firstParameter + i; the texts are not copied, so the
// row must outlive the statement's run.
int bindRow(sqlite3_stmt* statement, const TableDef& table, const Row& row, int firstParameter = 1);

class SqliteConnection final : public Connection {
 public:
  // Opens the existing database file for the calling thread: synchronous NORMAL, a busy timeout
  // of 10 s. A failure gives a broken connection (below) that says why.
  static std::unique_ptr<SqliteConnection> open(const std::string& nativePath);
  // A connection whose every operation fails with `error`.
  static std::unique_ptr<SqliteConnection> broken(std::string error);
  // Takes the open handle over.
  explicit SqliteConnection(sqlite3* handle);
  // Closes the handle. Cursors still alive keep it open until they are destroyed, so they may
  // outlive the connection (but must not be read after it).
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  Status fetch(const TableDef& table, const Row& key, Row& row) override;
  std::unique_ptr<Cursor> seek(const TableDef& table, const Row& key) override;
  Status insert(const TableDef& table, const Row& row) override;
  Status insertAll(const TableDef& table, Cursor& rows) override;
  Status update(const TableDef& table, const Row& row) override;
  Status erase(const TableDef& table, const Row& key) override;
  long long count(const TableDef& table) override;
  Status clear(const TableDef& table) override;
  // Moves the finished staging table's records into its table in one transaction of its own, the
  // table emptied first when `emptyFirst`: all of them, or none when one fails (kDuplicateKey for
  // a key the table holds). Attaches the staging file and copies its table in with one statement;
  // inside an open transaction, where ATTACH cannot run, record by record.
  Status moveIn(SqliteStagingTable& staging, bool emptyFirst);

  Status begin() override;
  Status commit() override;
  void rollback() override;
  bool inTransaction() const override { return depth_ > 0; }

  std::string lastError() const override { return lastError_; }

  // Runs one statement that takes no values (schema text); kError and lastError on failure.
  Status execute(const std::string& sql);
  // Prepares a statement that is not cached; null on failure, lastError then says why.
  Statement prepare(const std::string& sql);
  // Records what the engine said of its last failure and returns kError.
  Status failed();

  sqlite3* handle() const { return handle_; }

 private:
  struct TableStatements {
    Statement fetch, insert, update, erase, count;
  };

  TableStatements& statementsOf(const TableDef& table);
  // The size of the write-ahead log, in pages, from which a commit copies it into the database
  // file; 0 when none does.
  int walAutoCheckpoint();
  sqlite3_stmt* cached(Statement& slot, const TableDef& table,
                       std::string (*sqlOf)(const TableDef&));

  sqlite3* handle_;
  int depth_ = 0;
  // Keyed by the description's address: the suite's descriptions are static.
  std::unordered_map<const TableDef*, TableStatements> statements_;
  const TableDef* lastTable_ = nullptr;
  TableStatements* lastStatements_ = nullptr;
  std::string lastError_;
  std::string brokenReason_;  // why a broken connection has no handle
};

}  // namespace tavo::store::sqlite
