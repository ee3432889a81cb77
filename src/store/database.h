// The suite database: every data file of the suite in one database, one table per file. This
// header is the engine-neutral interface; the SQLite engine is the one in use, and a PostgreSQL
// engine could serve a suite whose users share a server.
//
// Each thread works through a connection of its own, made the first time the thread asks for it.
// Every statement is prepared; no value ever reaches SQL text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/schema.h"

namespace tavo::store {

enum class Status { kOk, kNotFound, kDuplicateKey, kError };

// Records read forward in key order from a position.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual bool next(Row& row) = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // `key` holds the key columns' values, in key order.
  virtual Status fetch(const TableDef& table, const Row& key, Row& row) = 0;
  // Records whose key is at or after `key`, in key order.
  virtual std::unique_ptr<Cursor> seek(const TableDef& table, const Row& key) = 0;
  virtual Status insert(const TableDef& table, const Row& row) = 0;
  // Replaces the record with the row's key.
  virtual Status update(const TableDef& table, const Row& row) = 0;
  virtual Status erase(const TableDef& table, const Row& key) = 0;
  virtual long long count(const TableDef& table) = 0;
  // Removes every record of the table.
  virtual Status clear(const TableDef& table) = 0;

  // One transaction on this connection; nested calls are counted, the outermost commit commits.
  virtual Status begin() = 0;
  virtual Status commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // What the engine said of the last failure.
  virtual std::string lastError() const = 0;
};

class Database {
 public:
  enum class OpenResult { kOpened, kCreated, kCannotOpen, kForeignSchema };

  // Opens the database file, creating it with the suite's schema when it does not exist (then
  // `seed` runs on it, in one transaction, before anybody else sees it). A file that exists but
  // is not a suite database, or has another schema version, is refused.
  static OpenResult open(const std::string& nativePath,
                         const std::function<void(Connection&)>& seed = {});
  // Forgets the open database; connections of live threads are closed when they end.
  static void close();
  static bool isOpen();
  static const std::string& path();
  // A human-readable reason for the last failed open ("no es una base de datos de la suite ...").
  static const std::string& lastOpenError();

  // The calling thread's connection; the database must be open.
  static Connection& connection();
};

// Every table of the suite's schema, in creation order.
const std::vector<const TableDef*>& suiteTables();

// The schema version this build writes and accepts.
inline constexpr int kSchemaVersion = 1;

}  // namespace tavo::store
