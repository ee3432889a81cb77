/*
 * Runs a store's reads, writes and transactions on one libpq connection. Most operations first
 * pass ready(), which closes an open COPY, refuses work in an abandoned transaction and reconnects
 * a lost session outside one; then setValues binds the row and run() executes a statement prepared
 * on first use. Inside a transaction, insert may instead stream rows through COPY, with remember()
 * watching for repeated keys, since the server reports on COPY rows only when the COPY ends.
 * Errors funnel into failed(), which sets lastError_ and, while depth_ is above 0, marks the
 * transaction aborted until rollback or a savepoint clears it.
 */
#include "store/postgres_connection.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "store/location.h"
#include "store/postgres_listener.h"
#include "store/postgres_statements.h"
#include "store/sqlite_statements.h"

namespace tavo::store::postgres {

namespace {

// COPY data waiting to be sent goes to the server once it passes this size: fewer, larger writes.
constexpr std::size_t kCopyChunk = std::size_t{64} << 10;
// Rows a cursor reads in its first batch; each later batch reads four times more, up to the
// largest, so that a short look costs little and a long scan few round trips.
constexpr std::size_t kFirstBatch = 64;
constexpr std::size_t kLargestBatch = 4096;
// The database's write turn: one advisory lock, the same number for every program of the suite.
constexpr const char* kTakeWriteTurn = "SELECT pg_advisory_xact_lock(1952544367)";
// The SQLSTATE by which copyRows tells a repeated key from other refusals of a COPY.
constexpr const char* kUniqueViolation = "23505";

// libpq's message on one line: its later lines ("\tThis probably means ...") joined by a blank.
std::string trimmed(const char* message) {
  // A run of newlines and tabs gives one blank, and none at either end: "a\n\tb\n" becomes "a b".
  // A null message gives an empty text.
  std::string text;
  for (const char* c = message ? message : ""; *c; ++c) {
    if (*c == '\n' || *c == '\t') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += *c;
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string quotedLocation(const std::string& location) {
  return "'" + shownLocation(location) + "'";
}

PGconn* connectTo(const std::string& location) {
  // Later keywords win: the URI's own connect_timeout, when it gives one, overrides ours.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"5", "tavo", location.c_str(), nullptr};
  // The final 1 lets libpq expand "dbname" as a full connection URI instead of taking it as a
  // plain database name. The handle returned may be a failed one, so the caller checks PQstatus
  // and still has to finish it.
  return PQconnectdbParams(keywords, values, 1);
}

// Settings of every session: text as UTF-8, and waits for a lock as long as the embedded
// engine's busy timeout.
bool setUpSession(PGconn* handle) {
  if (PQsetClientEncoding(handle, "UTF8") != 0) return false;
  // In milliseconds, so 10 s. The wait for the advisory lock of the write turn falls under it too;
  // the server's default is to wait without limit.
  PGresult* result = PQexec(handle, "SET lock_timeout = 10000");
  bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  return ok;
}

void appendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value, "-9223372036854775808", takes 20 characters. to_chars writes no
  // terminating zero, so the end pointer bounds the append.
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void appendNumber(std::string& out, double value) {
  char buffer[32];
  // Without a precision to_chars gives the shortest text that reads back as the same double, so a
  // value survives the trip through text: 0.1 goes out as "0.1". It also ignores the locale, which
  // could otherwise put a comma for the point.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// The text as COPY's text format writes it: the runs between the characters it escapes go in
// whole.
void appendEscaped(std::string& line, const std::string& text) {
  // Start of the text not yet copied. For "a", tab, "b": at i = 1 the run "a" is appended, then
  // the escape, and run becomes 2; the append after the loop adds "b". Bytes of multi-byte UTF-8
  // characters are all above 127, so none is mistaken for an escaped one.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escaped = nullptr;
    switch (text[i]) {
      case '\\':
        escaped = "\\\\";
        break;
      case '\t':
        escaped = "\\t";
        break;
      case '\n':
        escaped = "\\n";
        break;
      case '\r':
        escaped = "\\r";
        break;
      default:
        continue;
    }
    line.append(text, run, i - run);
    line += escaped;
    run = i + 1;
  }
  line.append(text, run, std::string::npos);
}

// One row as a line of COPY's text format, appended to `line`.
void copyLine(const TableDef& table, const Row& row, std::string& line) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) line += '\t';
    // A row shorter than the table is filled up with NULLs, so the line has a field for each
    // column as COPY demands.
    const Value* value = i < row.size() ? &row[i] : nullptr;
    if (const auto* text = value ? std::get_if<std::string>(value) : nullptr) {
      appendEscaped(line, *text);
    } else if (const auto* integer = value ? std::get_if<std::int64_t>(value) : nullptr) {
      appendNumber(line, *integer);
    } else if (const auto* real = value ? std::get_if<double>(value) : nullptr) {
      appendNumber(line, *real);
    } else {
      // COPY's mark for NULL. An empty text gives an empty field instead, and a text that really
      // reads \N has its backslash doubled by appendEscaped, so the three stay apart.
      line += "\\N";
    }
  }
  line += '\n';
}

void setText(Value& value, const char* text, int bytes) {
  auto size = static_cast<std::size_t>(bytes);
  if (auto* held = std::get_if<std::string>(&value)) {
    held->assign(text, size);  // reuses the row's buffer
  } else {
    value = std::string(text, size);
  }
}

// Expects the result's columns in the table's own order and in text format. A NULL stays empty for
// a date alone: libpq gives it as a text of length 0, so a text column reads it as "", and a
// number column keeps the 0 set before from_chars.
void readRow(const PGresult* result, int tuple, const TableDef& table, Row& row) {
  row.resize(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    int column = static_cast<int>(i);
    const char* text = PQgetvalue(result, tuple, column);
    int bytes = PQgetlength(result, tuple, column);
    switch (table.columns[i].type) {
      case ColumnType::kText:
        setText(row[i], text, bytes);
        break;
      case ColumnType::kInteger: {
        std::int64_t integer = 0;
        std::from_chars(text, text + bytes, integer);
        row[i] = integer;
        break;
      }
      case ColumnType::kReal: {
        double real = 0;
        std::from_chars(text, text + bytes, real);
        row[i] = real;
        break;
      }
      case ColumnType::kDate:
        if (PQgetisnull(result, tuple, column)) {
          row[i] = std::monostate{};
        } else {
          setText(row[i], text, bytes);
        }
        break;
    }
  }
}

// The key table's largest size (2 MiB of hashes, for 131,072 keys), and the filter that then takes
// its place: 8 MiB of bits, 3 of them a key, all in one block of 512 (a cache line, one miss a
// key), which at a million keys takes about one new key in ten thousand for a possible repeat
// (the server then tells).
constexpr std::size_t kLargestKeyTable = std::size_t{1} << 18;
constexpr std::size_t kFilterWords = std::size_t{1} << 20;
constexpr std::size_t kBlockWords = 8;
constexpr int kFilterProbes = 3;

// Sets the hash's bits in the filter (its low bits choose the block, its high ones the bits in
// it); false when all of them were set already (the key may have been added before).
bool addToFilter(std::vector<std::uint64_t>& words, std::uint64_t hash) {
  // 2^20 words in blocks of 8 give 131,072 blocks, so the block comes from the hash's low 17 bits.
  constexpr std::uint64_t kBlocks = kFilterWords / kBlockWords;
  std::uint64_t* block = &words[(hash % kBlocks) * kBlockWords];
  bool fresh = false;
  for (int probe = 0; probe < kFilterProbes; ++probe) {
    // The probes take 9 bits each, from bits 55 to 63, 46 to 54 and 37 to 45, apart from those
    // that choose the block. A bit number of 200 falls in word 3 of the block (200 / 64), at bit 8
    // (200 % 64).
    auto bit = static_cast<unsigned>((hash >> (55 - 9 * probe)) & 511);
    std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    fresh = fresh || (block[bit / 64] & mask) == 0;
    block[bit / 64] |= mask;
  }
  return fresh;
}

// FNV-1a over the key's values, each ended by a byte no UTF-8 text holds.
std::uint64_t keyHash(const TableDef& table, const Row& row) {
  // `row` is a whole row, indexed by the key's column numbers, and must reach the last of them.
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash ^= static_cast<unsigned char>(bytes[i]);
      hash *= 1099511628211ull;
    }
  };
  for (std::size_t index : table.key) {
    const Value& value = row[index];
    if (const auto* text = std::get_if<std::string>(&value)) {
      mix(text->data(), text->size());
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      mix(reinterpret_cast<const char*>(integer), sizeof *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      mix(reinterpret_cast<const char*>(real), sizeof *real);
    }
    // Without the closing byte the keys ("ab", "c") and ("a", "bc") would hash alike. A NULL adds
    // this byte alone.
    mix("\xff", 1);
  }
  // 0 marks a free slot in KeySet, so a hash of 0 is stored as 1. The clash this may cause costs
  // one look at the server, no more.
  return hash == 0 ? 1 : hash;
}

// Walks a table in key order without holding anything open on the server: each batch is a separate
// query that starts after the last key of the batch before. Batches ask for 64, 256, 1024 and then
// 4096 rows. Rows written between two batches may therefore show up. The connection and the table
// definition are held by reference and must outlive the cursor. A failed read ends the walk just
// as the table's end does; the connection's lastError tells them apart.
class PgCursor final : public Cursor {
 public:
  PgCursor(PgConnection& owner, const TableDef& table, const Row& key)
      : owner_(owner), table_(table), lastKey_(key) {}

  bool next(Row& row) override {
    if (position_ == batch_.size()) {
      if (ended_ || !fill()) return false;
    }
    // Swapping hands the row over without a copy and leaves the caller's old row in the batch,
    // where readRow can reuse its buffers.
    row.swap(batch_[position_++]);
    return true;
  }

 private:
  bool fill() {
    std::size_t limit = size_;
    // The first batch may include the starting key itself; later ones begin strictly after
    // lastKey_, or the last row would come twice.
    if (!owner_.readFrom(table_, lastKey_, !first_, limit, batch_)) {
      ended_ = true;
      batch_.clear();
      position_ = 0;
      return false;
    }
    first_ = false;
    size_ = std::min(size_ * 4, kLargestBatch);
    position_ = 0;
    // A short batch proves the end and saves a query. With exactly 64 rows the first batch is
    // full, and a second, empty one ends the walk.
    if (batch_.size() < limit) ended_ = true;
    if (batch_.empty()) return false;
    lastKey_.clear();
    // The key must be taken now: next() swaps the rows out of the batch as it hands them over.
    for (std::size_t index : table_.key) lastKey_.push_back(batch_.back()[index]);
    return true;
  }

  PgConnection& owner_;
  const TableDef& table_;
  Row lastKey_;
  std::vector<Row> batch_;
  std::size_t position_ = 0;
  std::size_t size_ = kFirstBatch;
  bool first_ = true;
  bool ended_ = false;
};

}  // namespace

// Leaves the connecting to ready(), whose result is not needed here: on failure the object holds a
// null handle and the reason in lastError_, and later operations that pass ready() try to connect
// again.
std::unique_ptr<PgConnection> PgConnection::open(const std::string& location) {
  std::unique_ptr<PgConnection> connection(new PgConnection(nullptr, location));
  connection->ready();
  return connection;
}

PgConnection::PgConnection(PGconn* handle, std::string location)
    : handle_(handle), location_(std::move(location)) {}

PgConnection::~PgConnection() {
  // The server abandons a transaction left open when its connection ends.
  if (copying_) PQputCopyEnd(handle_, "abandonado");
  // Accepts the null handle of a connection that was never made.
  PQfinish(handle_);
}

bool PgConnection::connected() const {
  return handle_ && PQstatus(handle_) == CONNECTION_OK;
}

bool PgConnection::ready() {
  // Comes first because the server takes no other statement while a COPY is open. A refusal of the
  // copied rows thus surfaces at whatever operation comes next.
  if (copying_ && !endCopy()) return false;
  if (aborted_) {
    lastError_ = "la transacción se abandonó: " + abortReason_;
    return false;
  }
  if (connected()) return true;
  // Reconnecting here would lose the transaction's earlier work in silence and run the rest
  // outside it, so the transaction is abandoned instead.
  if (depth_ > 0) {
    aborted_ = true;
    abortReason_ =
        "se perdió la conexión con el servidor de la base de datos " + quotedLocation(location_);
    lastError_ = "la transacción se abandonó: " + abortReason_;
    return false;
  }
  // Outside a transaction nothing is lost with the connection: make a new one.
  PQfinish(handle_);
  // Prepared statements die with their session. Empty names make run() prepare them again on the
  // new one.
  statements_.clear();
  announcement_.clear();
  handle_ = connectTo(location_);
  if (PQstatus(handle_) != CONNECTION_OK || !setUpSession(handle_)) {
    lastError_ = "no se pudo conectar con el servidor de la base de datos " +
                 quotedLocation(location_) + ": " +
                 withoutPassword(trimmed(PQerrorMessage(handle_)), location_);
    // The error message belongs to the handle, so it is read above, before the handle goes.
    PQfinish(handle_);
    handle_ = nullptr;
    return false;
  }
  return true;
}

// Inside a transaction the server delivers the notification at COMMIT, and drops it on ROLLBACK.
Status PgConnection::announce(const std::string& topic) {
  if (!ready()) return Status::kError;
  std::string channel = channelOf(topic);
  PGresult* result =
      run(announcement_, "SELECT pg_notify($1, $2)", {channel.c_str(), processToken().c_str()});
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) return failedWith(result);
  PQclear(result);
  return Status::kOk;
}

// Records an error and returns kError, so that callers can return its result directly. The
// password is masked here because the server's or libpq's text may quote the connection data.
Status PgConnection::failed(const std::string& error) {
  lastError_ = withoutPassword(error, location_);
  if (handle_ && PQstatus(handle_) != CONNECTION_OK) {
    lastError_ = "se perdió la conexión con el servidor de la base de datos " +
                 quotedLocation(location_) + ": " + lastError_;
  }
  // Only the first error becomes the reason: those after it are mostly consequences.
  if (depth_ > 0 && !aborted_) {
    aborted_ = true;
    abortReason_ = lastError_;
  }
  return Status::kError;
}

// Takes over the result and clears it, so the caller must not touch it again. A null result is
// allowed; the message then comes from the connection.
Status PgConnection::failedWith(PGresult* result) {
  std::string error = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(handle_));
  if (error.empty()) error = trimmed(PQerrorMessage(handle_));
  PQclear(result);
  return failed(error);
}

PgConnection::TableStatements& PgConnection::statementsOf(const TableDef& table) {
  // Keyed by the definition's address, so a TableDef must stay in one place while the connection
  // lives. The first use of a table makes an entry of empty names, which run() fills one by one.
  return statements_[&table];
}

// Null means the preparing failed and the error is already recorded. Any other result still has to
// be checked and cleared by the caller, as the execution itself may have failed.
PGresult* PgConnection::run(std::string& name, const std::string& sql,
                            const std::vector<const char*>& values) {
  int count = static_cast<int>(values.size());
  if (name.empty()) {
    // The counter is not reset, so no name is used twice in a session. `name` is set only once the
    // server has accepted the statement, so a failed one is prepared afresh next time.
    std::string prepared = "tavo" + std::to_string(++statementCount_);
    PGresult* result = PQprepare(handle_, prepared.c_str(), sql.c_str(), count, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
      failedWith(result);
      return nullptr;
    }
    PQclear(result);
    name = std::move(prepared);
  }
  return PQexecPrepared(handle_, name.c_str(), count, values.data(), nullptr, nullptr, 0);
}

PGresult* PgConnection::query(const std::string& sql, const std::vector<const char*>& values) {
  if (!ready()) return nullptr;
  PGresult* result = PQexecParams(handle_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0);
  ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    failedWith(result);
    return nullptr;
  }
  return result;
}

// Does not pass ready(), since ROLLBACK and ROLLBACK TO SAVEPOINT have to run in a transaction
// that ready() refuses. Callers that may have a COPY open or a lost connection call ready() first.
Status PgConnection::execute(const std::string& sql) {
  if (!handle_) return failed(lastError_);
  PGresult* result = PQexec(handle_, sql.c_str());
  ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return failedWith(result);
  PQclear(result);
  return Status::kOk;
}

// Fills values_ with the parameters of the next run(). Texts are pointed to inside `row`, which
// must live until the statement has run; numbers are written into texts_. With keyOnly, `row`
// holds just the key's values, in key order.
void PgConnection::setValues(const TableDef& table, const Row& row, bool keyOnly) {
  std::size_t n = keyOnly ? table.key.size() : table.columns.size();
  // Sized before any pointer is taken: growing the vector later would move the strings and leave
  // values_ dangling. Positions beyond the row's end stay null and go out as NULL.
  texts_.resize(n);
  values_.assign(n, nullptr);
  for (std::size_t i = 0; i < n && i < row.size(); ++i) {
    const Value& value = row[i];
    if (const auto* text = std::get_if<std::string>(&value)) {
      values_[i] = text->c_str();
      continue;
    }
    texts_[i].clear();
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      appendNumber(texts_[i], *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      appendNumber(texts_[i], *real);
    } else {
      continue;  // NULL
    }
    values_[i] = texts_[i].c_str();
  }
}

// Leaves `row` as it was unless the key is found. Passing ready() ends an open COPY, so rows added
// through it are visible to this query; addByCopy counts on that.
Status PgConnection::fetch(const TableDef& table, const Row& key, Row& row) {
  if (!ready()) return Status::kError;
  setValues(table, key, true);
  PGresult* result = run(statementsOf(table).fetch, selectByKey(table), values_);
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) return failedWith(result);
  Status status = Status::kNotFound;
  if (PQntuples(result) > 0) {
    readRow(result, 0, table, row);
    status = Status::kOk;
  }
  PQclear(result);
  return status;
}

bool PgConnection::readFrom(const TableDef& table, const Row& key, bool after, std::size_t limit,
                            std::vector<Row>& rows) {
  if (!ready()) return false;
  setValues(table, key, true);
  std::string count = std::to_string(limit);
  // The limit follows the key's values as the last parameter. `count` has to live until run()
  // returns.
  values_.push_back(count.c_str());
  TableStatements& statements = statementsOf(table);
  PGresult* result =
      run(after ? statements.after : statements.from, selectFrom(table, after), values_);
  if (!result) return false;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    failedWith(result);
    return false;
  }
  auto n = static_cast<std::size_t>(PQntuples(result));
  rows.resize(n);
  for (std::size_t i = 0; i < n; ++i) readRow(result, static_cast<int>(i), table, rows[i]);
  PQclear(result);
  return true;
}

// Sends nothing yet: the first query runs at the cursor's first next().
std::unique_ptr<Cursor> PgConnection::seek(const TableDef& table, const Row& key) {
  return std::make_unique<PgCursor>(*this, table, key);
}

// Records the key's hash among those the transaction has added. True means the key is certainly
// new among them; false may also come from two keys sharing a hash, or from filter bits set by
// others.
bool PgConnection::remember(const TableDef& table, const Row& row) {
  KeySet& set = keys_[&table];
  std::uint64_t hash = keyHash(table, row);
  if (set.filter) return addToFilter(set.slots, hash);
  if (set.slots.empty()) set.slots.assign(1024, 0);
  // The table stays at most half full, so probing soon meets a free slot. With 1024 slots, the
  // 513th key doubles it to 2048.
  if ((set.used + 1) * 2 > set.slots.size()) {
    if (set.slots.size() * 2 > kLargestKeyTable) {
      std::vector<std::uint64_t> bits(kFilterWords, 0);
      // At 262,144 slots the 131,073rd key no longer doubles the table: the held hashes move into
      // the filter, and the slots are used as its words from then on.
      for (std::uint64_t held : set.slots) {
        if (held != 0) addToFilter(bits, held);
      }
      set.slots.swap(bits);
      set.filter = true;
      return addToFilter(set.slots, hash);
    }
    std::vector<std::uint64_t> old(set.slots.size() * 2, 0);
    old.swap(set.slots);
    for (std::uint64_t held : old) {
      if (held == 0) continue;
      // The size is a power of two, so the mask does the work of a remainder. Each hash has to be
      // placed anew, as its slot depends on the size.
      std::size_t mask = set.slots.size() - 1;
      std::size_t i = held & mask;
      while (set.slots[i] != 0) i = (i + 1) & mask;
      set.slots[i] = held;
    }
  }
  std::size_t mask = set.slots.size() - 1;
  std::size_t i = hash & mask;
  while (set.slots[i] != 0) {
    if (set.slots[i] == hash) return false;
    i = (i + 1) & mask;
  }
  set.slots[i] = hash;
  ++set.used;
  return true;
}

bool PgConnection::endCopy() {
  if (!copying_) return true;
  // Cleared first, so that the COPY counts as closed however its end turns out.
  copying_ = nullptr;
  bool sent = sendCopyData();
  // An error text in place of null makes the server refuse the whole COPY, so a partly sent one
  // keeps no rows.
  sent = PQputCopyEnd(handle_, sent ? nullptr : "abandonado") == 1 && sent;
  bool good = sent;
  // libpq takes the next command only after the results have been read up to the null. The first
  // refusal is recorded and the rest are just cleared.
  while (PGresult* result = PQgetResult(handle_)) {
    if (good && PQresultStatus(result) != PGRES_COMMAND_OK) {
      good = false;
      failedWith(result);
    } else {
      PQclear(result);
    }
  }
  if (!sent) failed(trimmed(PQerrorMessage(handle_)));
  return good;
}

bool PgConnection::queueCopyLine(const TableDef& table, const Row& row) {
  copyLine(table, row, copyData_);
  // Below 64 KiB the line merely waits, so true does not yet mean that the server has the row.
  return copyData_.size() < kCopyChunk || sendCopyData();
}

bool PgConnection::sendCopyData() {
  if (copyData_.empty()) return true;
  bool sent = PQputCopyData(handle_, copyData_.data(), static_cast<int>(copyData_.size())) == 1;
  // Emptied even when the sending failed; the string keeps its buffer for the next lines.
  copyData_.clear();
  return sent;
}

// False leaves the row to the ordinary INSERT. True means the row is dealt with, well or badly,
// and `status` holds the outcome.
bool PgConnection::addByCopy(const TableDef& table, const Row& row, Status& status) {
  if (copying_ != &table) {
    Fast& fast = fast_[&table];
    if (fast == Fast::kUnknown) {
      if (!ready()) {
        status = Status::kError;
        return true;
      }
      // Asked once a transaction for each table; the answer "f" means it holds no row, so that the
      // transaction's own adds are the only keys to watch.
      PGresult* result = run(statementsOf(table).any, anyRow(table), {});
      if (!result || PQresultStatus(result) != PGRES_TUPLES_OK) {
        status = failedWith(result);
        return true;
      }
      fast = std::strcmp(PQgetvalue(result, 0, 0), "f") == 0 ? Fast::kYes : Fast::kNo;
      PQclear(result);
    }
    if (fast != Fast::kYes) return false;
  }
  if (!remember(table, row)) {
    // The key, or only its hash, was added before: the server tells which.
    Row found;
    Row key;
    for (std::size_t index : table.key) key.push_back(row[index]);
    // This fetch closes the open COPY. When the key proves new, the code below opens another one
    // and the row goes in as usual.
    status = fetch(table, key, found);
    if (status == Status::kOk) {
      lastError_ = "clave repetida: ya hay un registro de " + table.name +
                   " con esa clave (índice UNIQUE " + sqlite::keyIndexName(table) + ")";
      status = Status::kDuplicateKey;
      return true;
    }
    if (status != Status::kNotFound) return true;
  }
  if (copying_ != &table) {
    if (!ready()) {
      status = Status::kError;
      return true;
    }
    PGresult* result = PQexec(handle_, copyIn(table).c_str());
    // PGRES_COPY_IN says the server now waits for data. copying_ is set only after that, as
    // ready() and rollback() would otherwise try to end a COPY that never began.
    if (PQresultStatus(result) != PGRES_COPY_IN) {
      status = failedWith(result);
      return true;
    }
    PQclear(result);
    copying_ = &table;
  }
  if (!queueCopyLine(table, row)) {
    copying_ = nullptr;
    status = failed(trimmed(PQerrorMessage(handle_)));
    return true;
  }
  status = Status::kOk;
  return true;
}

Status PgConnection::insert(const TableDef& table, const Row& row) {
  // The fast path needs a sound transaction. In the other cases ready() below reconnects or
  // reports why the work is refused.
  if (depth_ > 0 && !aborted_ && connected()) {
    Status status = Status::kOk;
    if (addByCopy(table, row, status)) return status;
  }
  if (!ready()) return Status::kError;
  setValues(table, row, false);
  PGresult* result = run(statementsOf(table).insert, insertRow(table), values_);
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_COMMAND_OK) return failedWith(result);
  // A count of 0 rows is how a repeated key shows here. It is no server error, so the transaction
  // stays usable.
  bool added = std::strcmp(PQcmdTuples(result), "0") != 0;
  PQclear(result);
  if (added) return Status::kOk;
  lastError_ = "clave repetida: ya hay un registro de " + table.name +
               " con esa clave (índice UNIQUE " + sqlite::keyIndexName(table) + ")";
  return Status::kDuplicateKey;
}

// Opens its COPY without setting copying_, so ready() does not know of it: `rows` must not read
// through this same connection while the COPY runs.
Status PgConnection::copyRows(const TableDef& table, Cursor& rows, long long& copied) {
  copied = 0;
  // Later fast adds cannot know these keys: they take the ordinary path.
  fast_[&table] = Fast::kNo;
  keys_.erase(&table);
  PGresult* result = PQexec(handle_, copyIn(table).c_str());
  if (PQresultStatus(result) != PGRES_COPY_IN) return failedWith(result);
  PQclear(result);
  bool sent = true;
  for (Row row; sent && rows.next(row);) sent = queueCopyLine(table, row);
  sent = sendCopyData() && sent;
  sent = PQputCopyEnd(handle_, sent ? nullptr : "abandonado") == 1 && sent;
  Status status = sent ? Status::kOk : failed(trimmed(PQerrorMessage(handle_)));
  while (PGresult* end = PQgetResult(handle_)) {
    if (status == Status::kOk && PQresultStatus(end) != PGRES_COMMAND_OK) {
      // Read before failedWith, which clears the result.
      const char* state = PQresultErrorField(end, PG_DIAG_SQLSTATE);
      bool repeated = state && std::strcmp(state, kUniqueViolation) == 0;
      failedWith(end);
      status = repeated ? Status::kDuplicateKey : Status::kError;
    } else {
      if (status == Status::kOk) copied = std::atoll(PQcmdTuples(end));
      PQclear(end);
    }
  }
  return status;
}

Status PgConnection::insertAll(const TableDef& table, Cursor& rows) {
  if (!ready()) return Status::kError;
  const bool own = depth_ == 0;
  // Within a caller's transaction a savepoint takes the place of BEGIN, so that a refused COPY
  // undoes these rows alone.
  if (own ? begin() != Status::kOk : execute("SAVEPOINT tavo_insert_all") != Status::kOk) {
    return Status::kError;
  }
  long long copied = 0;
  Status status = copyRows(table, rows, copied);
  if (status != Status::kOk) {
    std::string error = lastError_;
    if (own) {
      // Both ways of undoing can overwrite lastError_, hence the copy put back at the end.
      rollback();
    } else if (connected() && execute("ROLLBACK TO SAVEPOINT tavo_insert_all") == Status::kOk) {
      // Going back to the savepoint lifts the server's error state, so the earlier work of the
      // transaction can go on and still be committed. If it fails, aborted_ stays set.
      aborted_ = false;
    }
    lastError_ = error;
    return status;
  }
  if (own) return commit();
  return execute("RELEASE SAVEPOINT tavo_insert_all");
}

Status PgConnection::update(const TableDef& table, const Row& row) {
  if (!ready()) return Status::kError;
  setValues(table, row, false);
  PGresult* result = run(statementsOf(table).update, updateRow(table), values_);
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_COMMAND_OK) return failedWith(result);
  bool changed = std::strcmp(PQcmdTuples(result), "0") != 0;
  PQclear(result);
  return changed ? Status::kOk : Status::kNotFound;
}

Status PgConnection::erase(const TableDef& table, const Row& key) {
  if (!ready()) return Status::kError;
  setValues(table, key, true);
  PGresult* result = run(statementsOf(table).erase, deleteByKey(table), values_);
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_COMMAND_OK) return failedWith(result);
  bool erased = std::strcmp(PQcmdTuples(result), "0") != 0;
  PQclear(result);
  return erased ? Status::kOk : Status::kNotFound;
}

// -1 stands for a failure, as 0 is a valid count.
long long PgConnection::count(const TableDef& table) {
  if (!ready()) return -1;
  PGresult* result = run(statementsOf(table).count, countRows(table), {});
  if (!result) return -1;
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    failedWith(result);
    return -1;
  }
  long long rows = -1;
  const char* text = PQgetvalue(result, 0, 0);
  std::from_chars(text, text + std::strlen(text), rows);
  PQclear(result);
  return rows;
}

Status PgConnection::clear(const TableDef& table) {
  if (!ready()) return Status::kError;
  // DELETE, not TRUNCATE: readers keep seeing the old rows until the transaction commits.
  PGresult* result = run(statementsOf(table).clear, deleteAll(table), {});
  if (!result) return Status::kError;
  if (PQresultStatus(result) != PGRES_COMMAND_OK) return failedWith(result);
  PQclear(result);
  if (depth_ > 0) {
    // The table is now empty for this transaction, so the keys recorded before the clearing no
    // longer count as repeats.
    fast_[&table] = Fast::kYes;
    keys_.erase(&table);
  }
  return Status::kOk;
}

// Nested calls only count: the inner level has no savepoint of its own, and the work is committed
// by the outermost commit().
Status PgConnection::begin() {
  if (depth_ == 0) {
    if (!ready()) return Status::kError;
    if (execute("BEGIN") != Status::kOk) return Status::kError;
    if (execute(kTakeWriteTurn) != Status::kOk) {
      std::string error = lastError_;
      // depth_ is still 0, so failed() has not marked anything as aborted. The server's
      // transaction is open all the same and has to be closed here, or the next BEGIN would fall
      // inside it.
      execute("ROLLBACK");
      lastError_ = "la base de datos está ocupada: otro programa escribe en ella (" + error + ")";
      return Status::kError;
    }
  }
  ++depth_;
  return Status::kOk;
}

Status PgConnection::beginWithoutWriteTurn() {
  if (depth_ > 0) return failed("ya hay una transacción abierta");
  if (!ready() || execute("BEGIN") != Status::kOk) return Status::kError;
  depth_ = 1;
  return Status::kOk;
}

Status PgConnection::takeWriteTurn() {
  if (depth_ == 0) return failed("no hay ninguna transacción abierta");
  if (!ready()) return Status::kError;
  if (execute(kTakeWriteTurn) != Status::kOk) {
    // The failed statement has already abandoned the transaction; the clearer wording also becomes
    // the reason that later operations give.
    abortReason_ = lastError_ =
        "la base de datos está ocupada: otro programa escribe en ella (" + lastError_ + ")";
    return Status::kError;
  }
  return Status::kOk;
}

void PgConnection::fillByCopy(const TableDef& table) {
  if (depth_ > 0) fast_[&table] = Fast::kYes;
}

Status PgConnection::endAdds() {
  return ready() ? Status::kOk : Status::kError;
}

// What is known about empty tables and added keys holds for one transaction only: once the write
// turn is given up, others may add rows.
void PgConnection::forgetFilling() {
  fast_.clear();
  keys_.clear();
}

Status PgConnection::commit() {
  if (depth_ == 0) {
    lastError_ = "no hay ninguna transacción abierta";
    return Status::kError;
  }
  if (depth_ > 1) {
    --depth_;
    return Status::kOk;
  }
  // The last rows may still be waiting in copyData_, so the COPY is ended before COMMIT; a refusal
  // shows up here and turns the commit into a rollback.
  bool good = !aborted_ && endCopy() && !aborted_;
  forgetFilling();
  if (!good) {
    std::string reason = aborted_ ? abortReason_ : lastError_;
    rollback();
    lastError_ = "la transacción se abandonó: " + reason;
    return Status::kError;
  }
  // Set before COMMIT, so that an error in it is reported without marking a transaction that is
  // already over as aborted.
  depth_ = 0;
  PGresult* result = PQexec(handle_, "COMMIT");
  // A transaction the server had abandoned answers COMMIT with ROLLBACK.
  if (PQresultStatus(result) != PGRES_COMMAND_OK ||
      std::strcmp(PQcmdStatus(result), "COMMIT") != 0) {
    Status status = failedWith(result);
    if (connected() && PQtransactionStatus(handle_) != PQTRANS_IDLE) {
      std::string error = lastError_;
      execute("ROLLBACK");
      lastError_ = error;
    }
    return status;
  }
  PQclear(result);
  return Status::kOk;
}

// Ends the whole transaction at any depth, so a commit() by an outer level afterwards fails for
// want of an open one. lastError_ is kept, so the cause can still be read.
void PgConnection::rollback() {
  if (depth_ == 0) return;
  depth_ = 0;
  aborted_ = false;
  // Rows not yet sent are dropped. The COPY itself must be ended and its results read before the
  // server will accept ROLLBACK.
  copyData_.clear();
  if (copying_) {
    copying_ = nullptr;
    PQputCopyEnd(handle_, "abandonado");
    while (PGresult* result = PQgetResult(handle_)) PQclear(result);
  }
  forgetFilling();
  if (connected() && PQtransactionStatus(handle_) != PQTRANS_IDLE) {
    std::string error = lastError_;
    execute("ROLLBACK");
    lastError_ = error;
  }
}

}  // namespace tavo::store::postgres
