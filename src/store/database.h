// The suite database: every data file of the suite in one database, one table per file. This
// header is the engine-neutral interface. The database is a file of the embedded engine (SQLite),
// or a database on a PostgreSQL server that several workstations share; store/location.h tells
// the two locations apart.
//
// Each thread works through a connection of its own, made the first time the thread asks for it.
// Every statement is prepared; no value ever reaches SQL text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/location.h"
#include "store/schema.h"

namespace tavo::store {

enum class Status { kOk, kNotFound, kDuplicateKey, kError };

// Records read forward in key order from a position. A cursor sees what was written after it
// was made (by its thread or others) as its reading reaches it, and holds no lock between reads.
// It may be destroyed after its connection, but not read.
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
  // Adds every row `rows` gives (read from another connection), the engine's fastest way, all or
  // nothing: a key already there or repeated gives kDuplicateKey and adds none of them. Inside
  // a transaction it stays open and usable whatever the outcome.
  virtual Status insertAll(const TableDef& table, Cursor& rows) = 0;
  // Replaces the record with the row's key.
  virtual Status update(const TableDef& table, const Row& row) = 0;
  virtual Status erase(const TableDef& table, const Row& key) = 0;
  // The number of records; -1 when the engine fails.
  virtual long long count(const TableDef& table) = 0;
  // Removes every record of the table.
  virtual Status clear(const TableDef& table) = 0;

  // One transaction on this connection; nested calls are counted, the outermost commit commits.
  // A rollback at any depth abandons the whole transaction; a commit with no transaction open
  // (never begun, or abandoned) is kError.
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

  // Opens the database (a file path or a server URI), creating it with the suite's schema when it
  // does not exist (then `seed` runs on it, in one transaction, before anybody else sees it; File
  // objects made by the seed work on the new database). A creation that fails, or a seed that
  // throws, leaves no file and gives kCannotOpen. A file that exists but is not a suite database,
  // or has another schema version, is refused untouched. On a server, "does not exist" means a
  // database without tables, and "a file that is not a suite database" one with tables of others.
  // An open database is closed first. open and close must not run while other threads use the
  // database.
  static OpenResult open(const std::string& nativePath,
                         const std::function<void(Connection&)>& seed = {});
  // Forgets the open database and closes the calling thread's connection; connections of live
  // threads are closed when they end, or replaced when they next ask for one. File objects made
  // before must not be used after.
  static void close();
  static bool isOpen();
  // The location given to open (a server URI with its password: show it with shownLocation).
  static const std::string& path();
  // Why the last open failed, one Spanish sentence naming the file or the server, a password
  // masked ("la base de datos 'x.db' no es de la suite (falta la tabla suite_schema)"); empty
  // after a successful open.
  static const std::string& lastOpenError();

  // The calling thread's connection, made on first use. When the database is not open, or the
  // connection cannot be made, every operation on it fails and lastError says why.
  static Connection& connection();

  // A connection of the caller's own to another suite database (the target of a copy), checked
  // as open checks it and, when `create` is set and it does not exist, made with the schema and
  // no rows. Null when it cannot be had, and `error` says why. Leaves the open database alone.
  static std::unique_ptr<Connection> connectTo(const std::string& location, bool create,
                                               std::string& error);

  // Tells the other programs that work on the same server database that `topic` changed; inside
  // a transaction of the calling thread, when it commits. A file has no such programs: nothing
  // is sent.
  static void announce(const std::string& topic);
  // Until the database is closed, `heard` runs on a thread of the store's own whenever another
  // program announces `topic` (never for this program's own announcements). Returns once the
  // announcements made from then on are heard. Does nothing on a file.
  static void listen(const std::string& topic, std::function<void()> heard);
};

// Every table of the suite's schema, in creation order.
const std::vector<const TableDef*>& suiteTables();

// The schema version this build writes and accepts.
inline constexpr int kSchemaVersion = 1;

}  // namespace tavo::store
