#include "tests/support/outside_sql.h"

#ifdef TAVO_WITH_POSTGRESQL
#include <libpq-fe.h>
#endif
#include <sqlite3.h>

#include "store/location.h"

namespace tavo::test {

namespace {

#ifdef TAVO_WITH_POSTGRESQL
// Runs the statements on the server; the rows of the last one, or the first error.
std::vector<std::string> serverRows(const std::string& location, const std::string& sql,
                                    bool readOnly, std::string& error) {
  PGconn* connection = PQconnectdb(location.c_str());
  std::vector<std::string> rows;
  if (PQstatus(connection) != CONNECTION_OK) {
    error = PQerrorMessage(connection);
    PQfinish(connection);
    return rows;
  }
  PQsetClientEncoding(connection, "UTF8");
  // Applies to the transactions that follow on this connection, so the server refuses writes in
  // the query.
  if (readOnly) PQclear(PQexec(connection, "SET default_transaction_read_only = on"));
  // Unlike PQexec, this yields a result for each statement, and PQgetResult must be called until
  // it returns null.
  PQsendQuery(connection, sql.c_str());
  while (PGresult* result = PQgetResult(connection)) {
    ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK) {
      // Only the latest statement that returns rows counts; a later command without rows leaves
      // them in place.
      rows.clear();
      for (int t = 0; t < PQntuples(result); ++t) {
        std::string row;
        for (int c = 0; c < PQnfields(result); ++c) {
          if (c) row += "|";
          row += PQgetisnull(result, t, c) ? "NULL" : PQgetvalue(result, t, c);
        }
        rows.push_back(std::move(row));
      }
    } else if (status != PGRES_COMMAND_OK && error.empty()) {
      error = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(connection);
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return rows;
}
#else
std::vector<std::string> serverRows(const std::string&, const std::string&, bool,
                                    std::string& error) {
  error = "this build has no PostgreSQL client";
  return {};
}
#endif

}  // namespace

::testing::AssertionResult outsideExec(const std::string& location, const std::string& sql) {
  std::string error;
  if (store::isServerLocation(location)) {
    serverRows(location, sql, false, error);
  } else {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(location.c_str(), &db);
    // As docs/data-files.md asks of an outside tool: readers and writers may take turns.
    sqlite3_busy_timeout(db, 10'000);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // The message belongs to the connection, so it is copied before the close.
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  if (error.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << location << ": " << error;
}

std::vector<std::string> outsideRows(const std::string& location, const std::string& sql) {
  if (store::isServerLocation(location)) {
    std::string error;
    std::vector<std::string> rows = serverRows(location, sql, true, error);
    // Rows of statements that ran before the error are dropped.
    if (!error.empty()) return {"error: " + error};
    return rows;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_busy_timeout(db, 10'000);
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> rows;
  // Compiles only the first statement of `sql`; anything after it is not run.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i > 0) row += "|";
        const unsigned char* text = sqlite3_column_text(statement, i);
        row += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows.push_back(std::move(row));
    }
  }
  // The statement has to go first, as sqlite3_close refuses a connection with unfinished
  // statements. Finalizing a null one after a failed prepare does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

}  // namespace tavo::test
