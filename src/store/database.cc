// The suite database: opening (and creating) it, on either engine, and the connection each thread
// makes for itself. The embedded engine's file is checked and created here; a server's database
// in postgres_database.cc.
#include "store/database.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "platform/held_files.h"
#include "platform/threads.h"
#include "store/location.h"
#ifdef TAVO_WITH_POSTGRESQL
#include "store/postgres_connection.h"
#include "store/postgres_database.h"
#include "store/postgres_listener.h"
#include "store/postgres_staging.h"
#endif
#include "store/sqlite_connection.h"
#include "store/sqlite_staging.h"
#include "store/sqlite_statements.h"

namespace tavo::store {

namespace {

using sqlite::SqliteConnection;

constexpr const char* kSuiteName = "tavo-suite";

struct DatabaseState {
  std::mutex mutex;
  bool open = false;
  std::string path;
  std::string lastOpenError;
  // Listening for other programs' announcements until the next close.
#ifdef TAVO_WITH_POSTGRESQL
  std::vector<std::unique_ptr<postgres::Listener>> listeners;
#endif
  // Changes with every open and close (under the mutex), so that a thread can tell that the
  // connection it holds is stale.
  std::atomic<std::uint64_t> generation{0};
};

DatabaseState& state() {
  static DatabaseState s;
  return s;
}

struct ThreadConnection {
  std::unique_ptr<Connection> connection;
  std::uint64_t generation = 0;
};
// Destroyed, and so closed, when its thread ends.
PerThread<ThreadConnection> threadConnection;

// While a new database is seeded, the seeding thread's connection is the new database's, so
// that a seed can work through File objects.
thread_local Connection* seedingConnection = nullptr;

class SeedingScope {
 public:
  explicit SeedingScope(Connection& connection) : previous_(seedingConnection) {
    seedingConnection = &connection;
  }
  ~SeedingScope() { seedingConnection = previous_; }
  SeedingScope(const SeedingScope&) = delete;
  SeedingScope& operator=(const SeedingScope&) = delete;

 private:
  Connection* previous_;
};

#ifndef TAVO_WITH_POSTGRESQL
std::string withoutServers(const std::string& location) {
  return "la base de datos '" + shownLocation(location) +
         "' está en un servidor PostgreSQL, y esta compilación no tiene ese motor";
}
#endif

std::string quotedPath(const std::string& path) {
  return "'" + path + "'";
}

struct Verdict {
  Database::OpenResult result;
  std::string error;  // empty when opened
};

Verdict refused(Database::OpenResult result, std::string error) {
  return {result, std::move(error)};
}

bool ownerMayWrite(const std::filesystem::file_status& status) {
  return (status.permissions() & std::filesystem::perms::owner_write) !=
         std::filesystem::perms::none;
}

// Why the suite may not keep its database at `path`, in Spanish; empty when it may. The suite
// writes the file, and beside it the write-ahead log and its index ("-wal", "-shm"): a file or
// folder without its owner's write bit counts as read-only whoever runs the suite, root too, and
// a database the suite could only read is refused rather than opened to store nothing.
std::string refusalOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path);
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  fs::file_status folderStatus = fs::status(folder, ec);
  if (!fs::exists(folderStatus)) {
    return "la carpeta " + quotedPath(folder.string()) + " de la base de datos no existe";
  }
  if (!fs::is_directory(folderStatus)) {
    return "la carpeta " + quotedPath(folder.string()) + " de la base de datos no es una carpeta";
  }
  if (!ownerMayWrite(folderStatus)) {
    return "la carpeta " + quotedPath(folder.string()) +
           " de la base de datos es de solo lectura: la suite escribe allí la base de datos y su "
           "registro de cambios";
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string name = path + suffix;
    fs::file_status status = fs::symlink_status(name, ec);
    if (!fs::exists(status)) continue;
    if (fs::is_symlink(status)) status = fs::status(name, ec);
    if (fs::is_directory(status)) return "la base de datos " + quotedPath(name) + " es una carpeta";
    if (!fs::is_regular_file(status)) {
      return "la base de datos " + quotedPath(name) + " no es un archivo";
    }
    if (!ownerMayWrite(status)) {
      return "la base de datos " + quotedPath(name) +
             " es de solo lectura: la suite no podría guardar nada en ella";
    }
  }
  return {};
}

// Checks that the existing file is a suite database of this schema version, without changing
// anything in a file it refuses; then makes sure the database is in WAL mode.
Verdict verify(const std::string& path) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    return refused(Database::OpenResult::kCannotOpen,
                   "la base de datos " + quotedPath(path) + " no se puede abrir (" + error + ")");
  }
  // SQLite opens a file it may not write for reading only, before it has written anything.
  if (sqlite3_db_readonly(handle, "main") == 1) {
    sqlite3_close_v2(handle);
    return refused(Database::OpenResult::kCannotOpen,
                   "la base de datos " + quotedPath(path) +
                       " no se puede escribir (permisos): la suite no podría guardar nada en ella");
  }
  SqliteConnection probe(handle);

  sqlite::Statement marker =
      probe.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
  bool counted =
      marker &&
      sqlite3_bind_text(marker.get(), 1, "suite_schema", -1, SQLITE_STATIC) == SQLITE_OK &&
      sqlite3_step(marker.get()) == SQLITE_ROW;
  if (!counted) {
    int code = sqlite3_errcode(probe.handle());
    if (marker) probe.failed();
    if (code == SQLITE_NOTADB) {
      return refused(Database::OpenResult::kCannotOpen,
                     "el archivo " + quotedPath(path) + " no es una base de datos SQLite");
    }
    return refused(
        Database::OpenResult::kCannotOpen,
        "la base de datos " + quotedPath(path) + " no se puede leer (" + probe.lastError() + ")");
  }
  if (sqlite3_column_int64(marker.get(), 0) == 0) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + quotedPath(path) +
                       " no es de la suite (falta la tabla suite_schema)");
  }
  marker.reset();

  sqlite::Statement rows = probe.prepare("SELECT name, version FROM suite_schema");
  if (!rows) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + quotedPath(path) +
                       " no es de la suite (la tabla suite_schema no tiene las columnas name y "
                       "version)");
  }
  std::string otherName;
  bool found = false;
  long long version = 0;
  while (!found && sqlite3_step(rows.get()) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(rows.get(), 0);
    std::string name = text ? reinterpret_cast<const char*>(text) : "";
    if (name == kSuiteName) {
      found = true;
      version = sqlite3_column_int64(rows.get(), 1);
    } else if (otherName.empty()) {
      otherName = name;
    }
  }
  rows.reset();
  if (!found) {
    return refused(
        Database::OpenResult::kForeignSchema,
        "la base de datos " + quotedPath(path) + " no es de la suite (suite_schema " +
            (otherName.empty() ? std::string("está vacía") : "la declara de '" + otherName + "'") +
            ")");
  }
  if (version != kSchemaVersion) {
    return refused(Database::OpenResult::kForeignSchema,
                   "la base de datos " + quotedPath(path) + " tiene la versión " +
                       std::to_string(version) +
                       " del esquema de la suite, y este programa usa la versión " +
                       std::to_string(kSchemaVersion));
  }
  // The mode is kept in the file. A file that cannot take it (read-only) still serves reads.
  probe.execute("PRAGMA journal_mode = WAL");
  return {Database::OpenResult::kOpened, {}};
}

std::string temporaryNameBeside(const std::string& path) {
  std::random_device random;
  std::uint64_t token = (std::uint64_t{random()} << 32) ^ random();
  return path + ".new-" + std::to_string(token);
}

void removeDatabaseFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix, ignored);
  }
}

// Builds the schema and the marker, then runs the seed, all in one transaction on `building`.
// Empty when it all committed, otherwise why not.
std::string buildSchemaAndSeed(SqliteConnection& building,
                               const std::function<void(Connection&)>& seed) {
  if (building.begin() != Status::kOk) return building.lastError();
  bool ok = true;
  for (const TableDef* table : suiteTables()) {
    ok = ok && building.execute(sqlite::createTable(*table)) == Status::kOk &&
         building.execute(sqlite::createKeyIndex(*table)) == Status::kOk;
  }
  ok = ok && building.execute(
                 "CREATE TABLE suite_schema (name TEXT NOT NULL, version INTEGER "
                 "NOT NULL)") == Status::kOk;
  if (ok) {
    sqlite::Statement marker =
        building.prepare("INSERT INTO suite_schema (name, version) VALUES (?1, ?2)");
    ok = marker && sqlite3_bind_text(marker.get(), 1, kSuiteName, -1, SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_bind_int(marker.get(), 2, kSchemaVersion) == SQLITE_OK &&
         sqlite3_step(marker.get()) == SQLITE_DONE;
    if (!ok && marker) building.failed();
  }
  if (!ok) {
    std::string error = building.lastError();
    building.rollback();
    return error;
  }
  if (seed) {
    std::string failure;
    try {
      SeedingScope scope(building);
      seed(building);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "excepción desconocida";
    }
    if (!failure.empty()) {
      building.rollback();
      return "la carga de los datos iniciales falló (" + failure + ")";
    }
  }
  if (building.commit() != Status::kOk) {
    return "la carga de los datos iniciales quedó sin terminar (" + building.lastError() + ")";
  }
  return {};
}

enum class Creation { kCreated, kMadeMeanwhile, kFailed };

// Creates the database under a temporary name beside `path` and puts it in place only when it
// is complete, so that a failure leaves no file. The temporary database keeps the rollback
// journal while it is built: once committed, its one file holds everything.
Creation create(const std::string& path, const std::function<void(Connection&)>& seed,
                std::string& error) {
  std::string building = temporaryNameBeside(path);
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  std::string failure;
  if (rc != SQLITE_OK) {
    failure = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
  } else {
    SqliteConnection connection(handle);
    failure = buildSchemaAndSeed(connection, seed);
  }
  if (!failure.empty()) {
    removeDatabaseFiles(building);
    error = "no se pudo crear la base de datos " + quotedPath(path) + ": " + failure;
    return Creation::kFailed;
  }

  // A hard link puts the file in place without replacing one that another process created
  // meanwhile; a rename serves file systems without hard links.
  std::error_code ec;
  std::filesystem::create_hard_link(building, path, ec);
  if (!ec) {
    removeDatabaseFiles(building);
    return Creation::kCreated;
  }
  if (std::filesystem::exists(path)) {
    removeDatabaseFiles(building);
    return Creation::kMadeMeanwhile;
  }
  std::filesystem::rename(building, path, ec);
  if (ec) {
    removeDatabaseFiles(building);
    error = "no se pudo crear la base de datos " + quotedPath(path) + ": " + ec.message();
    return Creation::kFailed;
  }
  return Creation::kCreated;
}

}  // namespace

Database::OpenResult Database::open(const std::string& nativePath,
                                    const std::function<void(Connection&)>& seed) {
  close();
  DatabaseState& st = state();
  if (isServerLocation(nativePath)) {
#ifndef TAVO_WITH_POSTGRESQL
    std::lock_guard lock(st.mutex);
    st.lastOpenError = withoutServers(nativePath);
    return OpenResult::kCannotOpen;
#else
    postgres::Checked checked = postgres::check(
        nativePath,
        [&](Connection& connection) {
          if (!seed) return;
          SeedingScope scope(connection);
          seed(connection);
        },
        true);
    std::lock_guard lock(st.mutex);
    if (checked.result != OpenResult::kOpened && checked.result != OpenResult::kCreated) {
      st.lastOpenError = checked.error;
      return checked.result;
    }
    st.open = true;
    st.path = nativePath;
    st.lastOpenError.clear();
    st.generation.fetch_add(1, std::memory_order_release);
    return checked.result;
#endif
  }
  OpenResult result = OpenResult::kOpened;
  std::string error;
  std::error_code ec;
  if (std::string refusal = refusalOf(nativePath); !refusal.empty()) {
    std::lock_guard lock(st.mutex);
    st.lastOpenError = refusal;
    return OpenResult::kCannotOpen;
  }
  if (!std::filesystem::exists(nativePath, ec) && !ec) {
    switch (create(nativePath, seed, error)) {
      case Creation::kCreated:
        result = OpenResult::kCreated;
        break;
      case Creation::kMadeMeanwhile:
        break;
      case Creation::kFailed: {
        std::lock_guard lock(st.mutex);
        st.lastOpenError = error;
        return OpenResult::kCannotOpen;
      }
    }
  }
  Verdict verdict = verify(nativePath);
  std::lock_guard lock(st.mutex);
  if (verdict.result != OpenResult::kOpened) {
    st.lastOpenError = verdict.error;
    return verdict.result;
  }
  st.open = true;
  st.path = nativePath;
  holdFile(nativePath);
  st.lastOpenError.clear();
  st.generation.fetch_add(1, std::memory_order_release);
  return result;
}

void Database::close() {
  DatabaseState& st = state();
#ifdef TAVO_WITH_POSTGRESQL
  std::vector<std::unique_ptr<postgres::Listener>> listeners;
#endif
  {
    std::lock_guard lock(st.mutex);
    if (st.open && !isServerLocation(st.path)) letGoOfFile(st.path);
    st.open = false;
    st.path.clear();
    st.generation.fetch_add(1, std::memory_order_release);
#ifdef TAVO_WITH_POSTGRESQL
    listeners.swap(st.listeners);
#endif
  }
#ifdef TAVO_WITH_POSTGRESQL
  // Stopped outside the lock: a listener may be asking for its thread's connection.
  listeners.clear();
#endif
  threadConnection.get().connection.reset();
}

void Database::announce([[maybe_unused]] const std::string& topic) {
#ifdef TAVO_WITH_POSTGRESQL
  if (auto* server = dynamic_cast<postgres::PgConnection*>(&connection())) {
    // Unheard is not lost: the others read the registry again when they next start.
    server->announce(topic);
  }
#endif
}

void Database::listen([[maybe_unused]] const std::string& topic,
                      [[maybe_unused]] std::function<void()> heard) {
#ifdef TAVO_WITH_POSTGRESQL
  DatabaseState& st = state();
  std::unique_lock lock(st.mutex);
  if (!st.open || !isServerLocation(st.path)) return;
  auto listener = std::make_unique<postgres::Listener>(st.path, topic, std::move(heard));
  postgres::Listener* waiting = listener.get();
  st.listeners.push_back(std::move(listener));
  lock.unlock();
  waiting->waitUntilListening(5);
#endif
}

bool Database::isOpen() {
  DatabaseState& st = state();
  std::lock_guard lock(st.mutex);
  return st.open;
}

const std::string& Database::path() {
  return state().path;
}

const std::string& Database::lastOpenError() {
  return state().lastOpenError;
}

Connection& Database::connection() {
  if (seedingConnection) return *seedingConnection;
  DatabaseState& st = state();
  ThreadConnection& mine = threadConnection.get();
  if (mine.connection && mine.generation == st.generation.load(std::memory_order_acquire)) {
    return *mine.connection;
  }
  bool open;
  std::string path;
  std::uint64_t generation;
  {
    std::lock_guard lock(st.mutex);
    open = st.open;
    path = st.path;
    generation = st.generation.load(std::memory_order_relaxed);
  }
  mine.connection.reset();
  if (!open) {
    mine.connection = SqliteConnection::broken("la base de datos de la suite no está abierta");
  } else if (isServerLocation(path)) {
#ifdef TAVO_WITH_POSTGRESQL
    mine.connection = postgres::PgConnection::open(path);
#else
    mine.connection = SqliteConnection::broken(withoutServers(path));
#endif
  } else {
    mine.connection = SqliteConnection::open(path);
  }
  mine.generation = generation;
  return *mine.connection;
}

std::unique_ptr<StagingTable> StagingTable::make(const TableDef& table, Purpose purpose) {
#ifdef TAVO_WITH_POSTGRESQL
  if (isServerLocation(Database::path())) {
    return std::make_unique<postgres::PgStagingTable>(table, purpose);
  }
#endif
  return std::make_unique<SqliteStagingTable>(table, purpose);
}

std::unique_ptr<Connection> Database::connectTo(const std::string& location, bool creating,
                                                std::string& error) {
  if (isServerLocation(location)) {
#ifdef TAVO_WITH_POSTGRESQL
    postgres::Checked checked = postgres::check(location, {}, creating);
    error = checked.error;
    return std::move(checked.connection);
#else
    error = withoutServers(location);
    return nullptr;
#endif
  }
  std::error_code ec;
  if (creating && !std::filesystem::exists(location, ec) && !ec &&
      create(location, {}, error) == Creation::kFailed) {
    return nullptr;
  }
  Verdict verdict = verify(location);
  if (verdict.result != OpenResult::kOpened) {
    error = verdict.error;
    return nullptr;
  }
  error.clear();
  return SqliteConnection::open(location);
}

}  // namespace tavo::store
