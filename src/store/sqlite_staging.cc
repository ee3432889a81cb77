#include "store/sqlite_staging.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#include "store/sqlite_connection.h"
#include "store/sqlite_statements.h"

namespace tavo::store {

namespace {

using sqlite::SqliteConnection;

// A scratch file only this object ever opens: no journal, no sync, the lock taken once for the
// whole filling, large pages (fewer of them to write and to move). The cache holds the key
// index's working pages; rows are only appended.
constexpr const char* kScratchSettings[] = {
    "PRAGMA page_size = 65536",        "PRAGMA journal_mode = OFF",  "PRAGMA synchronous = OFF",
    "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA cache_size = -16384",
};

// Where the table's scratch files go, and the start of their names ("suite.db.emp-staging-").
struct ScratchPlace {
  std::filesystem::path folder;
  std::string prefix;
  bool besideDatabase = false;  // the database's own folder, not the system's temporary one
};

ScratchPlace scratchPlace(const TableDef& table) {
  namespace fs = std::filesystem;
  std::error_code ec;
  ScratchPlace place;
  std::string name = "tavo";
  const std::string& database = Database::path();
  if (!database.empty() && fs::is_regular_file(database, ec)) {
    place.folder = fs::path(database).parent_path();
    name = fs::path(database).filename().string();
    place.besideDatabase = true;
  } else {
    place.folder = fs::temp_directory_path(ec);
  }
  place.prefix = name + "." + table.name + "-staging-";
  return place;
}

std::string scratchPath(const ScratchPlace& place) {
  std::random_device random;
  std::uint64_t token = (std::uint64_t{random()} << 32) ^ random();
  return (place.folder / (place.prefix + std::to_string(token))).string();
}

void removeScratchFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix, ignored);
  }
}

// The number after the prefix, and nothing more but the journal's suffix: the name of a scratch
// file of ours and nothing else's.
bool isScratchName(const std::string& name, const std::string& prefix, bool& journal) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  std::string_view rest = std::string_view(name).substr(prefix.size());
  constexpr std::string_view kJournal = "-journal";
  journal = rest.size() > kJournal.size() && rest.substr(rest.size() - kJournal.size()) == kJournal;
  if (journal) rest.remove_suffix(kJournal.size());
  return !rest.empty() &&
         std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the scratch file at `path` when no connection holds it, in this process or another: its
// exclusive lock is tried without waiting (through SQLite, which keeps this process's own locks
// apart, so the try takes nothing from a live connection), and the file removed while that lock is
// held. A file torn by a kill in its first write (shorter than its first page, or without its
// header) goes too: SQLite takes the file's lock before it reads the first page, so being told
// the file is not a whole database means no connection held it, and a file with content is held
// by its maker from its first write until its last use. A file that cannot be opened is left
// alone. Where the system removes no open file (Windows, where a live import's open file stays
// all the same), the file goes just after the lock.
void removeWhenUnheld(const std::string& path) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    sqlite3_close_v2(handle);
    return;
  }
  sqlite3_busy_timeout(handle, 0);
  bool unheld = false;
  if (sqlite3_exec(handle, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) ==
      SQLITE_OK) {
    int rc = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) & 0xff;
    unheld = rc == SQLITE_OK || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
  }
  if (unheld) removeScratchFiles(path);
  sqlite3_close_v2(handle);
  if (unheld) removeScratchFiles(path);
}

}  // namespace

void removeStaleStagingFiles(const TableDef& table) {
  namespace fs = std::filesystem;
  ScratchPlace place = scratchPlace(table);
  // The system's temporary folder is every suite's and every user's on the machine: the files
  // there are left to the system, never tried by a suite's import.
  if (!place.besideDatabase) return;
  std::vector<std::string> files, journals;
  std::error_code ec;
  for (fs::directory_iterator it(place.folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool journal = false;
    if (!isScratchName(name, place.prefix, journal)) continue;
    (journal ? journals : files).push_back(it->path().string());
  }
  for (const std::string& file : files) removeWhenUnheld(file);
  // A journal whose file is gone belongs to no live import: its file exists while it lasts.
  constexpr std::size_t kJournalSuffix = 8;
  for (const std::string& journal : journals) {
    std::string file = journal.substr(0, journal.size() - kJournalSuffix);
    if (!fs::exists(file, ec) && !ec) fs::remove(journal, ec);
  }
}

namespace {

// Records a statement adds at once while filling: the statement's own cost then weighs on every
// few dozen records only.
constexpr std::size_t kGroup = 32;

bool sameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  // Bit for bit: 0.0 and -0.0 are stored differently.
  if (const auto* real = std::get_if<double>(&a)) {
    return std::bit_cast<std::uint64_t>(*real) == std::bit_cast<std::uint64_t>(std::get<double>(b));
  }
  return a == b;
}

// The values a statement's parameters hold. A parameter keeps its value from one run of the
// statement to the next, so one handed the value it already holds is left alone: many of a
// file's fields repeat from one record to the next, and binding is a good part of what storing a
// record costs. Texts are bound from the copies kept here, which stay as they are until that
// parameter takes another value: the record a text came from may be gone by the next run.
class HeldParameters {
 public:
  explicit HeldParameters(std::size_t count) : values_(count) {}

  // Binds `value` to parameter `index` (from 0) unless it holds it already.
  int bind(sqlite3_stmt* statement, std::size_t index, const Value& value) {
    Value& held = values_[index];
    if (sameValue(held, value)) return SQLITE_OK;
    held = value;
    int parameter = static_cast<int>(index) + 1;
    int rc = SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&held)) {
      rc = sqlite3_bind_text(statement, parameter, text->data(), static_cast<int>(text->size()),
                             SQLITE_STATIC);
    } else if (const auto* integer = std::get_if<std::int64_t>(&held)) {
      rc = sqlite3_bind_int64(statement, parameter, *integer);
    } else if (const auto* real = std::get_if<double>(&held)) {
      rc = sqlite3_bind_double(statement, parameter, *real);
    } else {
      rc = sqlite3_bind_null(statement, parameter);
    }
    if (rc != SQLITE_OK) forget(statement);
    return rc;
  }

  // After a failed bind nothing is known of what the parameters hold: all are made null again.
  void forget(sqlite3_stmt* statement) {
    sqlite3_clear_bindings(statement);
    std::fill(values_.begin(), values_.end(), Value{});
  }

 private:
  std::vector<Value> values_;  // never resized: the texts bound stay where they are
};

}  // namespace

struct SqliteStagingTable::Statements {
  // Declared first, so that it outlives the statement whose texts it holds.
  std::unique_ptr<HeldParameters> groupParameters;
  sqlite::Statement group;        // kGroup records, those whose key is already in skipped
  sqlite::Statement deleteAfter;  // to take a group back
};

SqliteStagingTable::SqliteStagingTable(const TableDef& table, Purpose purpose)
    : StagingTable(table),
      emptyFirst_(purpose.emptyFirst),
      path_(scratchPath(scratchPlace(table))) {
  removeStaleStagingFiles(table);
  sqlite3* handle = nullptr;
  int rc =
      sqlite3_open_v2(path_.c_str(), &handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error_ = "no se pudo crear el archivo de trabajo '" + path_ +
             "': " + (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    sqlite3_close_v2(handle);
    removeScratchFiles(path_);
    return;
  }
  connection_ = std::make_unique<SqliteConnection>(handle);
  bool ok = true;
  for (const char* setting : kScratchSettings)
    ok = ok && connection_->execute(setting) == Status::kOk;
  ok = ok && connection_->execute(sqlite::createTable(this->table())) == Status::kOk &&
       connection_->execute(sqlite::createKeyIndex(this->table())) == Status::kOk &&
       connection_->begin() == Status::kOk;
  if (!ok) {
    error_ =
        "no se pudo preparar el archivo de trabajo '" + path_ + "': " + connection_->lastError();
    connection_.reset();
    removeScratchFiles(path_);
    return;
  }
  ready_ = true;
}

SqliteStagingTable::~SqliteStagingTable() {
  statements_.reset();
  connection_.reset();
  removeScratchFiles(path_);
}

Status SqliteStagingTable::insert(const Row& row) {
  if (!ready_ || finished_) return Status::kError;
  Status status = connection_->insert(table(), row);
  if (status == Status::kOk) ++appended_;
  return status;
}

void SqliteStagingTable::insert(const std::vector<const Row*>& rows,
                                std::vector<Status>& statuses) {
  statuses.assign(rows.size(), Status::kError);
  std::size_t done = 0;
  for (; rows.size() - done >= kGroup; done += kGroup) {
    if (!insertGroup(rows, done)) {
      for (std::size_t i = done; i < done + kGroup; ++i) statuses[i] = insert(*rows[i]);
    } else {
      std::fill(statuses.begin() + static_cast<std::ptrdiff_t>(done),
                statuses.begin() + static_cast<std::ptrdiff_t>(done + kGroup), Status::kOk);
    }
  }
  for (; done < rows.size(); ++done) statuses[done] = insert(*rows[done]);
}

// True when every record of the group went in; otherwise none of them is left in.
bool SqliteStagingTable::insertGroup(const std::vector<const Row*>& rows, std::size_t first) {
  if (!ready_ || finished_) return false;
  if (!statements_) {
    statements_ = std::make_unique<Statements>();
    statements_->group = connection_->prepare(sqlite::insertRowsOrIgnore(table(), kGroup));
    statements_->deleteAfter = connection_->prepare(sqlite::deleteAfterRowid(table()));
    statements_->groupParameters =
        std::make_unique<HeldParameters>(kGroup * table().columns.size());
  }
  sqlite3_stmt* group = statements_->group.get();
  sqlite3_stmt* deleteAfter = statements_->deleteAfter.get();
  if (!group || !deleteAfter) return false;
  const std::size_t columns = table().columns.size();
  HeldParameters& parameters = *statements_->groupParameters;
  static const Value kMissing;
  bool bound = true;
  for (std::size_t r = 0; r < kGroup && bound; ++r) {
    const Row& row = *rows[first + r];
    for (std::size_t i = 0; i < columns && bound; ++i) {
      bound =
          parameters.bind(group, r * columns + i, i < row.size() ? row[i] : kMissing) == SQLITE_OK;
    }
  }
  bool stepped = bound && sqlite3_step(group) == SQLITE_DONE;
  sqlite3_reset(group);
  long long added = stepped ? sqlite3_changes64(connection_->handle()) : 0;
  if (added == static_cast<long long>(kGroup)) {
    appended_ += added;
    return true;
  }
  // A key already in, or a failure part of the way (nothing undoes it without a journal): what
  // went in comes out again, for the records to go in one by one and tell which one was refused.
  sqlite3_bind_int64(deleteAfter, 1, appended_);
  sqlite3_step(deleteAfter);
  sqlite3_reset(deleteAfter);
  return false;
}

Status SqliteStagingTable::finish() {
  if (!ready_) return Status::kError;
  if (finished_) return Status::kOk;
  if (connection_->commit() != Status::kOk) {
    error_ = connection_->lastError();
    return Status::kError;
  }
  // Closing releases the exclusive lock, so that the suite database's connection can read it.
  // The reader that takes its place holds a shared lock while the object lasts (exclusive mode
  // keeps it after the first read), which the next import's sweep of stale files sees.
  statements_.reset();
  connection_.reset();
  finished_ = true;
  SqliteConnection& held = reader();
  held.execute("PRAGMA locking_mode = EXCLUSIVE");
  held.execute("SELECT count(*) FROM sqlite_master");
  return Status::kOk;
}

void SqliteStagingTable::releaseHold() {
  connection_.reset();
}

void SqliteStagingTable::discard() {
  connection_.reset();
  removeScratchFiles(path_);
}

SqliteConnection& SqliteStagingTable::reader() {
  if (!connection_) connection_ = SqliteConnection::open(path_);
  return *connection_;
}

std::unique_ptr<Cursor> SqliteStagingTable::records() {
  return reader().seek(table(), firstKey(table()));
}

long long SqliteStagingTable::count() {
  return reader().count(table());
}

std::string SqliteStagingTable::lastError() const {
  if (!error_.empty() || !connection_) return error_;
  return connection_->lastError();
}

Status SqliteStagingTable::moveIn() {
  auto* master = dynamic_cast<SqliteConnection*>(&Database::connection());
  if (!master) {
    error_ = "la base de datos de la suite no está abierta";
    return Status::kError;
  }
  Status status = master->moveIn(*this, emptyFirst_);
  if (status != Status::kOk) error_ = master->lastError();
  return status;
}

Status moveRecordByRecord(Connection& connection, SqliteStagingTable& staging, bool emptyFirst) {
  if (!staging.finished()) return Status::kError;
  const TableDef& table = staging.table();
  long long expected = staging.count();
  std::unique_ptr<Cursor> records = staging.records();
  if (expected < 0 || connection.begin() != Status::kOk) return Status::kError;
  Status status = emptyFirst ? connection.clear(table) : Status::kOk;
  long long moved = 0;
  Row row;
  while (status == Status::kOk && records->next(row)) {
    status = connection.insert(table, row);
    ++moved;
  }
  // A staging file that failed to read would leave records behind.
  if (status == Status::kOk && moved != expected) status = Status::kError;
  if (status != Status::kOk) {
    connection.rollback();
    return status;
  }
  return connection.commit();
}

}  // namespace tavo::store
