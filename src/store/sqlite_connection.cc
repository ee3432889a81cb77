/*
 * Carries out the store's operations on one SQLite handle. A call on a single record binds its row
 * or key to a statement, runs it, turns the outcome into a Status and resets the statement for the
 * next run. Such statements are prepared once per table and kept, while cursors, bulk copies and
 * settings prepare their own. A failure leaves its text in lastError_, which the paths that clean
 * up afterwards save and put back. begin() and commit() nest through a depth counter, and only the
 * outermost pair reaches the engine.
 */
#include "store/sqlite_connection.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "store/sqlite_staging.h"
#include "store/sqlite_statements.h"

namespace tavo::store::sqlite {

namespace {

constexpr int kBusyTimeoutMs = 10'000;
// Rows a cursor reads at a time. Between batches the cursor holds no statement open, so a reader
// that stops early keeps no read transaction (and no stale snapshot) on its connection.
constexpr std::size_t kCursorBatch = 64;

// `transient` copies the text: a cursor's key must stay valid while its statement lives, and
// the caller may change its row meanwhile.
int bind(sqlite3_stmt* statement, int index, const Value& value, bool transient) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                             transient ? SQLITE_TRANSIENT : SQLITE_STATIC);
  }
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return sqlite3_bind_int64(statement, index, *integer);
  }
  if (const auto* real = std::get_if<double>(&value)) {
    return sqlite3_bind_double(statement, index, *real);
  }
  return sqlite3_bind_null(statement, index);
}

// Binds a key: value j to parameter j + 1.
int bindKey(sqlite3_stmt* statement, const TableDef& table, const Row& key, bool transient) {
  std::size_t n = std::min(key.size(), table.key.size());
  for (std::size_t j = 0; j < n; ++j) {
    int rc = bind(statement, static_cast<int>(j + 1), key[j], transient);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

void setText(Value& value, const unsigned char* text, int bytes) {
  // The engine gives a null pointer for NULL, which is read here as an empty text. The bytes
  // belong to the statement and last only until its next step, so they are copied.
  const char* chars = text ? reinterpret_cast<const char*>(text) : "";
  auto size = static_cast<std::size_t>(text ? bytes : 0);
  if (auto* held = std::get_if<std::string>(&value)) {
    held->assign(chars, size);  // reuses the row's buffer
  } else {
    value = std::string(chars, size);
  }
}

// The current result row into `row`, each column read as its declared type, so that a value
// an outside tool stored with another type still reads as the record expects.
void readRow(sqlite3_stmt* statement, const TableDef& table, Row& row) {
  row.resize(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    // Result column i must be table column i, so the statement has to select the columns in the
    // table's order.
    int column = static_cast<int>(i);
    switch (table.columns[i].type) {
      case ColumnType::kText:
        setText(row[i], sqlite3_column_text(statement, column),
                sqlite3_column_bytes(statement, column));
        break;
      case ColumnType::kInteger:
        row[i] = static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
        break;
      case ColumnType::kReal:
        row[i] = sqlite3_column_double(statement, column);
        break;
      case ColumnType::kDate:
        // Only a date keeps NULL as a value of its own: elsewhere the engine's conversions give 0
        // or 0.0, and setText an empty text. The type is asked before the text is read, since
        // reading may convert the value.
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
          row[i] = std::monostate{};
        } else {
          setText(row[i], sqlite3_column_text(statement, column),
                  sqlite3_column_bytes(statement, column));
        }
        break;
    }
  }
}

// Returned by seek() when its statement cannot be prepared: the caller still gets a cursor to
// read, one without rows, and lastError() tells why.
class EmptyCursor final : public Cursor {
 public:
  bool next(Row&) override { return false; }
};

// Reads the table forward in key order in batches: each batch is one run of a statement of its
// own, from the starting key and then from just after the last key read, so that rows written
// meanwhile (by this thread or others) are seen as the reading reaches them.
class SqliteCursor final : public Cursor {
 public:
  // The connection and the table description are held by reference and must live as long as the
  // cursor is read; the key is copied.
  SqliteCursor(SqliteConnection& owner, const TableDef& table, Statement from, const Row& key)
      : owner_(owner), table_(table), from_(std::move(from)), lastKey_(key) {}

  bool next(Row& row) override {
    if (position_ == batch_.size()) {
      if (ended_ || !fill()) return false;
    }
    row.swap(batch_[position_++]);  // the caller's old row becomes a buffer for the next batch
    return true;
  }

 private:
  bool fill() {
    sqlite3_stmt* statement = from_.get();
    if (!first_) {
      // Prepared only when a second batch is asked for, so a table read in one batch does without
      // it.
      if (!after_) {
        after_ = owner_.prepare(selectFrom(table_, true));
        if (!after_) return end();
      }
      statement = after_.get();
    }
    first_ = false;
    // The key's texts are bound without a copy, so lastKey_ must not change before the reset
    // below. It is rewritten after that and bound again by the next fill.
    if (bindKey(statement, table_, lastKey_, false) != SQLITE_OK) return end(statement);
    batch_.resize(kCursorBatch);
    std::size_t n = 0;
    int rc = SQLITE_ROW;
    // The count is tested before the step, or a 65th record would be read only to be dropped.
    // After a full batch rc is still SQLITE_ROW, which is no failure.
    while (n < kCursorBatch && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
      readRow(statement, table_, batch_[n++]);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) owner_.failed();
    sqlite3_reset(statement);  // releases the read transaction before the caller goes on
    batch_.resize(n);
    position_ = 0;
    // With 130 records the batches hold 64, 64 and 2, and the short one marks the end; with 128 a
    // third run finds nothing and ends the cursor. A failed step also leaves a short batch, so the
    // rows read before it are still handed out.
    if (n < kCursorBatch) ended_ = true;
    if (n == 0) return false;
    // The key is taken now because next() swaps the batch's rows away to the caller: by the next
    // fill the last row would no longer be here.
    lastKey_.clear();
    for (std::size_t index : table_.key) lastKey_.push_back(batch_[n - 1][index]);
    return true;
  }

  // Given a statement, its bind has just failed and the error is recorded here; without one,
  // prepare() has already recorded it. Emptying the batch makes position_ equal its size, so
  // next() goes on returning false.
  bool end(sqlite3_stmt* statement = nullptr) {
    if (statement) {
      owner_.failed();
      sqlite3_reset(statement);
    }
    ended_ = true;
    batch_.clear();
    position_ = 0;
    return false;
  }

  SqliteConnection& owner_;
  const TableDef& table_;
  Statement from_;
  Statement after_;
  Row lastKey_;
  std::vector<Row> batch_;
  std::size_t position_ = 0;
  bool first_ = true;
  bool ended_ = false;
};

}  // namespace

int bindRow(sqlite3_stmt* statement, const TableDef& table, const Row& row, int firstParameter) {
  std::size_t n = std::min(row.size(), table.columns.size());
  for (std::size_t i = 0; i < n; ++i) {
    int rc = bind(statement, firstParameter + static_cast<int>(i), row[i], false);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& nativePath) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(nativePath.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still give a handle, which holds the message and must be closed. The text
    // is therefore copied first; closing a null handle does nothing.
    std::string error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    return broken("no se pudo abrir la base de datos '" + nativePath + "': " + error);
  }
  auto connection = std::make_unique<SqliteConnection>(handle);
  // A failure here leaves the defaults, which are slower but correct.
  connection->execute("PRAGMA synchronous = NORMAL");
  return connection;
}

std::unique_ptr<SqliteConnection> SqliteConnection::broken(std::string error) {
  auto connection = std::make_unique<SqliteConnection>(nullptr);
  // Set at once so that the reason can be read before an operation is tried; failed() later
  // repeats it from brokenReason_.
  connection->lastError_ = error;
  connection->brokenReason_ = std::move(error);
  return connection;
}

SqliteConnection::SqliteConnection(sqlite3* handle) : handle_(handle) {
  if (!handle_) return;
  sqlite3_extended_result_codes(handle_, 1);
  sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
  // Finalized before the close, so that only statements held elsewhere, such as a cursor's, can
  // delay the real closing.
  statements_.clear();
  // Leaving a transaction open rolls it back: the data stays as it was before it began.
  sqlite3_close_v2(handle_);
}

// Call it before another call on the handle replaces the engine's message.
Status SqliteConnection::failed() {
  lastError_ = handle_ ? sqlite3_errmsg(handle_) : brokenReason_;
  return Status::kError;
}

Status SqliteConnection::execute(const std::string& sql) {
  Statement statement = prepare(sql);
  if (!statement) return Status::kError;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? Status::kOk : failed();
}

Statement SqliteConnection::prepare(const std::string& sql) {
  if (!handle_) {
    failed();
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    failed();
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

SqliteConnection::TableStatements& SqliteConnection::statementsOf(const TableDef& table) {
  // Repeated calls on one table skip the map lookup. The kept pointer stays good when the map
  // grows, because an unordered_map does not move its elements.
  if (lastTable_ != &table) {
    lastStatements_ = &statements_[&table];
    lastTable_ = &table;
  }
  return *lastStatements_;
}

sqlite3_stmt* SqliteConnection::cached(Statement& slot, const TableDef& table,
                                       std::string (*sqlOf)(const TableDef&)) {
  // The slot owns the statement, so callers reset it but must not finalize it. After a failure the
  // slot stays empty and the next call tries to prepare it again.
  if (slot) return slot.get();
  if (!handle_) {
    failed();
    return nullptr;
  }
  std::string sql = sqlOf(table);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(handle_, sql.c_str(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    failed();
    sqlite3_finalize(statement);
    return nullptr;
  }
  slot.reset(statement);
  return statement;
}

Status SqliteConnection::fetch(const TableDef& table, const Row& key, Row& row) {
  sqlite3_stmt* statement = cached(statementsOf(table).fetch, table, selectByKey);
  if (!statement) return Status::kError;
  if (bindKey(statement, table, key, false) != SQLITE_OK) {
    sqlite3_reset(statement);
    return failed();
  }
  int rc = sqlite3_step(statement);
  Status status = Status::kOk;
  if (rc == SQLITE_ROW) {
    readRow(statement, table, row);
  } else if (rc == SQLITE_DONE) {
    // The caller's row is left as it was.
    status = Status::kNotFound;
  } else {
    status = failed();
  }
  // The values are already copied into the row. Without the reset the statement would keep its
  // read open until the next fetch.
  sqlite3_reset(statement);
  return status;
}

std::unique_ptr<Cursor> SqliteConnection::seek(const TableDef& table, const Row& key) {
  Statement from = prepare(selectFrom(table, false));
  if (!from) return std::make_unique<EmptyCursor>();
  return std::make_unique<SqliteCursor>(*this, table, std::move(from), key);
}

Status SqliteConnection::insert(const TableDef& table, const Row& row) {
  sqlite3_stmt* statement = cached(statementsOf(table).insert, table, insertRow);
  if (!statement) return Status::kError;
  Status status = Status::kOk;
  if (bindRow(statement, table, row) != SQLITE_OK) {
    status = failed();
  } else if (sqlite3_step(statement) != SQLITE_DONE) {
    int code = sqlite3_extended_errcode(handle_);
    status = failed();
    // The extended code tells a key already in the table from other refusals, such as a NOT NULL
    // column, which stay kError. The engine's text remains in lastError_ either way.
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
      status = Status::kDuplicateKey;
    }
  }
  sqlite3_reset(statement);
  return status;
}

Status SqliteConnection::insertAll(const TableDef& table, Cursor& rows) {
  // A savepoint works both inside an open transaction, where only these inserts are undone on
  // failure, and outside one, where it starts a transaction that its release commits. depth_ does
  // not count it.
  if (execute("SAVEPOINT tavo_insert_all") != Status::kOk) return Status::kError;
  Status status = Status::kOk;
  for (Row row; status == Status::kOk && rows.next(row);) status = insert(table, row);
  if (status != Status::kOk) {
    // ROLLBACK TO undoes the inserts but leaves the savepoint in place, so RELEASE must follow.
    // Either may fail and overwrite lastError_, hence the copy.
    std::string error = lastError_;
    execute("ROLLBACK TO tavo_insert_all");
    execute("RELEASE tavo_insert_all");
    lastError_ = error;
    return status;
  }
  return execute("RELEASE tavo_insert_all");
}

Status SqliteConnection::update(const TableDef& table, const Row& row) {
  sqlite3_stmt* statement = cached(statementsOf(table).update, table, updateRow);
  if (!statement) return Status::kError;
  Status status = Status::kOk;
  if (bindRow(statement, table, row) != SQLITE_OK || sqlite3_step(statement) != SQLITE_DONE) {
    status = failed();
  } else if (sqlite3_changes(handle_) == 0) {
    // The engine counts matched rows even when their values stay the same, so zero means that no
    // record matched, not that nothing differed.
    status = Status::kNotFound;
  }
  sqlite3_reset(statement);
  return status;
}

Status SqliteConnection::erase(const TableDef& table, const Row& key) {
  sqlite3_stmt* statement = cached(statementsOf(table).erase, table, deleteByKey);
  if (!statement) return Status::kError;
  Status status = Status::kOk;
  if (bindKey(statement, table, key, false) != SQLITE_OK ||
      sqlite3_step(statement) != SQLITE_DONE) {
    status = failed();
  } else if (sqlite3_changes(handle_) == 0) {
    status = Status::kNotFound;
  }
  sqlite3_reset(statement);
  return status;
}

long long SqliteConnection::count(const TableDef& table) {
  sqlite3_stmt* statement = cached(statementsOf(table).count, table, countRows);
  if (!statement) return -1;
  // Failure is -1, so that 0 can mean an empty table.
  long long rows = -1;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    rows = sqlite3_column_int64(statement, 0);
  } else {
    failed();
  }
  sqlite3_reset(statement);
  return rows;
}

Status SqliteConnection::clear(const TableDef& table) {
  return execute(deleteAll(table));
}

Status SqliteConnection::moveIn(SqliteStagingTable& staging, bool emptyFirst) {
  // Without a handle, or with an unfinished staging table, the other path just reports kError.
  // Inside an open transaction it joins that transaction, and a failure there rolls back all of
  // it, the caller's earlier changes included.
  if (!handle_ || depth_ > 0 || !staging.finished()) {
    return moveRecordByRecord(*this, staging, emptyFirst);
  }
  const TableDef& table = staging.table();
  constexpr const char* kSchema = "staging";
  {
    // The path is a bound value, so quotes in it need no escaping. The block finalizes the
    // statement before the transaction begins.
    Statement attach = prepare("ATTACH DATABASE ?1 AS " + quoted(kSchema));
    if (!attach) return Status::kError;
    if (sqlite3_bind_text(attach.get(), 1, staging.path().data(),
                          static_cast<int>(staging.path().size()), SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(attach.get()) != SQLITE_DONE) {
      return failed();
    }
  }
  // From here on the file is read through the attachment, so the staging table's own reader is
  // closed.
  staging.releaseHold();
  Status status = begin();
  if (status == Status::kOk && emptyFirst) status = clear(table);
  // Counted inside the transaction, after the clearing: a table of 500 records gives 0 when
  // emptied first and 500 otherwise, and the copy statement is chosen by whether any are held.
  long long held = status == Status::kOk ? count(table) : 0;
  if (held < 0) status = Status::kError;
  if (status == Status::kOk) {
    Statement copy = prepare(copyAll(table, kSchema, held > 0));
    if (!copy) {
      status = Status::kError;
    } else if (sqlite3_step(copy.get()) != SQLITE_DONE) {
      int code = sqlite3_extended_errcode(handle_);
      status = failed();
      if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        status = Status::kDuplicateKey;
      }
    }
  }
  // The commit copies nothing into the database file yet: the write-ahead log is copied in
  // once the scratch file is gone, so that its pages still in the system's cache, which the copy
  // would crowd out, are dropped instead of written out.
  int autoCheckpoint = status == Status::kOk ? walAutoCheckpoint() : 0;
  if (status == Status::kOk) {
    // Zero turns the automatic copying off for this one commit; the former setting is put back
    // whether or not the commit works.
    sqlite3_wal_autocheckpoint(handle_, 0);
    status = commit();
    sqlite3_wal_autocheckpoint(handle_, autoCheckpoint);
  } else if (depth_ > 0) {
    // Reached when a step after begin() failed. If begin() itself failed the depth is 0 and there
    // is nothing to undo, and a failed commit() has already rolled back.
    std::string error = lastError_;
    rollback();
    lastError_ = error;
  }
  std::string error = lastError_;
  // The engine cannot detach inside a transaction, so this waits for the commit or rollback. It
  // must also come before discard(), so that the file is no longer open here when it is removed.
  execute("DETACH DATABASE " + quoted(kSchema));
  if (status != Status::kOk) {
    lastError_ = error;
    return status;
  }
  // Only after success: on the failure paths above, the staging file keeps its records.
  staging.discard();
  if (autoCheckpoint > 0) {
    // A passive checkpoint copies what it can without waiting for readers or writers. Its result
    // is ignored because the records are already committed.
    sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return status;
}

int SqliteConnection::walAutoCheckpoint() {
  Statement pragma = prepare("PRAGMA wal_autocheckpoint");
  int pages = 0;
  if (pragma && sqlite3_step(pragma.get()) == SQLITE_ROW)
    pages = sqlite3_column_int(pragma.get(), 0);
  return pages;
}

Status SqliteConnection::begin() {
  if (depth_ == 0) {
    // IMMEDIATE takes the write lock now (waiting up to the busy timeout): a transaction that
    // starts as a reader could not always become a writer later.
    Status status = execute("BEGIN IMMEDIATE");
    if (status != Status::kOk) return status;
  }
  // Raised only once the engine has begun, so a failed begin() needs no commit() or rollback().
  ++depth_;
  return Status::kOk;
}

Status SqliteConnection::commit() {
  if (depth_ == 0) {
    lastError_ = "no hay ninguna transacción abierta";
    return Status::kError;
  }
  // Of two nested levels, the first commit takes the depth from 2 to 1 and writes nothing; the
  // second takes it to 0 and runs COMMIT.
  if (--depth_ > 0) return Status::kOk;
  Status status = execute("COMMIT");
  // A COMMIT refused because the database is busy leaves the engine's transaction open while
  // depth_ is already 0. Rolling back brings the two into step again, or the next BEGIN would
  // fail.
  if (status != Status::kOk && !sqlite3_get_autocommit(handle_)) {
    std::string error = lastError_;
    execute("ROLLBACK");
    lastError_ = error;
  }
  return status;
}

void SqliteConnection::rollback() {
  if (depth_ == 0) return;
  // Abandons every level at once: an outer caller's later commit() finds depth 0 and returns
  // kError.
  depth_ = 0;
  // The engine ends the transaction by itself after some errors, such as a full disk. A ROLLBACK
  // would then fail and replace the message in lastError_.
  if (!sqlite3_get_autocommit(handle_)) execute("ROLLBACK");
}

}  // namespace tavo::store::sqlite
