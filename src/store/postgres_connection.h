// The PostgreSQL engine's connection: one libpq connection, used by one thread only, with the
// statements it has prepared for each table.
//
// Transactions follow the embedded engine's: a transaction takes the database's write turn when
// it begins (an advisory lock held until it ends, waited for up to 10 s), so that writers take
// turns as they do on a file, and a reader never waits (a staging table's transaction takes the
// turn only to commit, postgres_staging.h). Adds that fill a table emptied (or found empty, or
// handed over by fillByCopy) in the same transaction go through COPY; a key repeated among them is
// still told at once.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/database.h"

namespace tavo::store::postgres {

class PgConnection final : public Connection {
 public:
  // Connects to the server for the calling thread (connect timeout 5 s unless the URI gives one).
  // A failure gives a connection whose every operation fails and says why.
  static std::unique_ptr<PgConnection> open(const std::string& location);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  Status fetch(const TableDef& table, const Row& key, Row& row) override;
  std::unique_ptr<Cursor> seek(const TableDef& table, const Row& key) override;
  Status insert(const TableDef& table, const Row& row) override;
  Status insertAll(const TableDef& table, Cursor& rows) override;
  Status update(const TableDef& table, const Row& row) override;
  Status erase(const TableDef& table, const Row& key) override;
  long long count(const TableDef& table) override;
  Status clear(const TableDef& table) override;

  Status begin() override;
  // The outermost transaction without the write turn, for work that others need not wait for
  // (a staging table filling the table it will commit to); takeWriteTurn before it commits.
  Status beginWithoutWriteTurn();
  Status takeWriteTurn();
  // The adds to `table` in the transaction go through COPY, as in a table emptied in it: the
  // caller has made sure that none of their keys is in the table (a key repeated among them is
  // still told at its add). A key that another program adds meanwhile fails the transaction.
  void fillByCopy(const TableDef& table);
  // Ends an open COPY; kError (the transaction abandoned) when the server refused its rows.
  Status endAdds();
  Status commit() override;
  void rollback() override;
  bool inTransaction() const override { return depth_ > 0; }

  std::string lastError() const override { return lastError_; }

  bool connected() const;
  // Announces `topic` to the server's other listeners (postgres_listener.h).
  Status announce(const std::string& topic);
  // Runs SQL that takes no values (schema text, transaction control); kError on failure.
  Status execute(const std::string& sql);
  // Runs `sql` with text values (null: SQL NULL), unprepared, for the few statements run once
  // (the schema check); null on failure.
  PGresult* query(const std::string& sql, const std::vector<const char*>& values);
  // Reads the next `limit` rows from `key` (strictly after it with `after`) into `rows`.
  bool readFrom(const TableDef& table, const Row& key, bool after, std::size_t limit,
                std::vector<Row>& rows);
  PGconn* handle() const { return handle_; }

 private:
  std::string announcement_;  // the prepared statement's name
  struct TableStatements {
    std::string fetch, insert, update, erase, count, clear, from, after, any;
  };
  // The keys a transaction's fast adds gave one table, by their hashes: each hash itself (open
  // addressing, 0 free) up to a few hundred thousand keys, then a filter of fixed size (a Bloom
  // filter's bits), so that what it holds stops growing with the adds.
  struct KeySet {
    std::vector<std::uint64_t> slots;
    std::size_t used = 0;
    bool filter = false;
  };
  enum class Fast { kUnknown, kYes, kNo };

  PgConnection(PGconn* handle, std::string location);

  TableStatements& statementsOf(const TableDef& table);
  // Runs the named prepared statement (preparing it first when `name` is empty) with the values.
  PGresult* run(std::string& name, const std::string& sql, const std::vector<const char*>& values);
  // Makes sure the connection can take a statement: ends an open COPY, reconnects a lost
  // connection outside a transaction. False (and lastError) when it cannot.
  bool ready();
  Status failedWith(PGresult* result);
  Status failed(const std::string& error);
  void setValues(const TableDef& table, const Row& row, bool keyOnly);
  // Copies every row the cursor gives into the table through one COPY; `copied` counts them.
  Status copyRows(const TableDef& table, Cursor& rows, long long& copied);
  // Ends an open COPY; false (the transaction abandoned) when the server refused its rows.
  bool endCopy();
  // Adds the row's COPY line to the data waiting to be sent, sending it all once it is large;
  // false when the sending failed.
  bool queueCopyLine(const TableDef& table, const Row& row);
  bool sendCopyData();
  // Adds the row through COPY when the table takes fast adds; false when it does not.
  bool addByCopy(const TableDef& table, const Row& row, Status& status);
  bool remember(const TableDef& table, const Row& row);  // false: the key may be there already
  void forgetFilling();

  PGconn* handle_;
  std::string location_;
  int depth_ = 0;
  // An error inside a transaction abandons it on the server: later work until its end fails.
  bool aborted_ = false;
  std::string abortReason_;
  std::unordered_map<const TableDef*, TableStatements> statements_;
  // Per transaction: which tables take fast adds, the keys added, and the table being copied.
  std::unordered_map<const TableDef*, Fast> fast_;
  std::unordered_map<const TableDef*, KeySet> keys_;
  const TableDef* copying_ = nullptr;
  int statementCount_ = 0;
  std::vector<std::string> texts_;
  std::vector<const char*> values_;
  std::string copyData_;
  std::string lastError_;
};

}  // namespace tavo::store::postgres
