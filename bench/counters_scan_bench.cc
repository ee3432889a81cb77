// The counters update's scan of the current company's accounting movements, through tavo-host
// and its window, against a plain ordered SELECT of the same rows in the same run. The suite
// database holds about 1,000,000 movements of five companies; the current one, 01, has 600,000.
//
//   counters_scan_bench [--movements N]
//
// The database lives in a scratch folder removed afterwards.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"

namespace tavo::bench {
namespace {

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    die(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

// Adds `total` movements: 60% to company 01, the rest shared by 02 to 05, in an order that is not
// the key's, so that the table's rows are not laid out as the scan reads them.
void addMovements(const std::string& database, long total) {
  sqlite3* db = nullptr;
  check(sqlite3_open(database.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; BEGIN", nullptr,
                     nullptr, nullptr),
        db, "begin");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO mch (compania, ano, periodo, tipo_cpb, comprobante, linea, "
                           "fecha, cuenta, tercero, ccosto, debito, credito, base, consecutivo, "
                           "descripcion) VALUES (?, '2025', ?, ?, ?, ?, ?, ?, '900123456', "
                           "'ADM', ?, ?, 0, ?, 'Movimiento de prueba del banco de tiempos')",
                           -1, &insert, nullptr),
        db, "prepare");
  const char* const kOthers[] = {"02", "03", "04", "05"};
  for (long i = 0; i < total; ++i) {
    long n = (i * 7919) % total;  // a permutation of 0 .. total-1 when total is not a multiple
    const char* company = n % 10 < 6 ? "01" : kOthers[n % 4];
    char periodo[8], voucher[32], date[32], consecutive[48];
    int month = static_cast<int>(1 + n % 12);
    std::snprintf(periodo, sizeof periodo, "%02d", month);
    std::snprintf(voucher, sizeof voucher, "%08ld", n / 4);
    std::snprintf(date, sizeof date, "2025-%02d-%02d", month, static_cast<int>(1 + n % 28));
    std::snprintf(consecutive, sizeof consecutive, "CD-2025%08ld", n);
    sqlite3_bind_text(insert, 1, company, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, periodo, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, n % 2 ? "CD" : "CE", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, voucher, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, n % 4 + 1);
    sqlite3_bind_text(insert, 6, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 7, n % 2 ? "110505" : "510506", -1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 8, n % 2 ? 0 : 1000.0 + static_cast<double>(n));
    sqlite3_bind_double(insert, 9, n % 2 ? 1000.0 + static_cast<double>(n) : 0);
    sqlite3_bind_text(insert, 10, consecutive, -1, SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db,
        "commit");
  sqlite3_close(db);
}

struct Baseline {
  double seconds = 0;
  long rows = 0;
};

// Every column of company 01's movements, in key order.
Baseline runBaseline(const std::string& database) {
  double start = now();
  sqlite3* db = nullptr;
  check(sqlite3_open(database.c_str(), &db), db, "open");
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db,
                           "SELECT * FROM mch WHERE compania = ?1 ORDER BY compania, ano, "
                           "periodo, tipo_cpb, comprobante, linea",
                           -1, &select, nullptr),
        db, "prepare");
  sqlite3_bind_text(select, 1, "01", -1, SQLITE_STATIC);
  Baseline result;
  std::size_t bytes = 0;  // used, so that no read is left out
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(select); ++c) {
      if (sqlite3_column_type(select, c) == SQLITE_FLOAT) {
        bytes += sqlite3_column_double(select, c) > 0;
      } else {
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, c));
        bytes += sqlite3_column_text(select, c) != nullptr;
      }
    }
    ++result.rows;
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  result.seconds = now() - start;
  if (bytes == 0) die("the baseline read nothing");
  return result;
}

long long counterOf(const std::string& database, const char* company) {
  sqlite3* db = nullptr;
  long long counter = -1;
  sqlite3_stmt* query = nullptr;
  if (sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db,
                         "SELECT consecutivo FROM gcss WHERE compania = ?1 AND concepto = 'MCH'",
                         -1, &query, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(query, 1, company, -1, SQLITE_STATIC);
    if (sqlite3_step(query) == SQLITE_ROW) counter = sqlite3_column_int64(query, 0);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return counter;
}

}  // namespace
}  // namespace tavo::bench

int main(int argc, char** argv) {
  using namespace tavo::bench;
  long movements = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--movements" && i + 1 < argc) {
      movements = std::atol(argv[++i]);
    } else {
      die("usage: counters_scan_bench [--movements N]");
    }
  }
  if (movements <= 0 || movements % 7919 == 0) die("--movements takes a positive number");

  ScratchFolder folder;
  writeHostSettings(folder);
  HostRun created = runHost(folder, "");
  if (created.exitCode != 0) die("tavo-host cannot create the suite: " + created.errors);
  std::string database = folder.at("suite.db");
  double start = now();
  addMovements(database, movements);
  std::printf("counters scan: %ld movements added in %.1f s\n", movements, now() - start);

  // The window alone, opened and closed, for the share of the run that is no scan.
  HostRun idle = runHost(folder, "set GLO:CIAUSR 01\nstart TAVO:GENCNS\nclose\n");
  // The baseline before and after the scan, and the faster of the two: neither gains from the
  // other's reading.
  Baseline baseline = runBaseline(database);
  HostRun scan = runHost(folder, "set GLO:CIAUSR 01\nstart TAVO:GENCNS\naccept ?Button2\n");
  Baseline after = runBaseline(database);
  if (after.seconds < baseline.seconds) baseline = after;
  if (idle.exitCode != 0 || scan.exitCode != 0) {
    die("tavo-host failed: " + idle.errors + scan.errors + scan.transcript);
  }
  std::printf("  baseline, ordered SELECT of company 01 (%ld rows), the faster of two: %6.2f s\n",
              baseline.rows, baseline.seconds);
  std::printf(
      "  tavo-host, the scan through the window:                          %6.2f s, %.2f x "
      "baseline\n",
      scan.seconds, scan.seconds / baseline.seconds);
  std::printf("  tavo-host, the window opened and closed only:                    %6.2f s\n",
              idle.seconds);
  // The scan holds one batch of rows at a time: its peak is the idle window's, whatever the rows.
  const double scanMiB = static_cast<double>(scan.peakKiB) / 1024.0;
  std::printf(
      "  tavo-host peak memory: scan %.1f MiB, window only %.1f MiB (target: scan under 64 "
      "MiB, %s)\n",
      scanMiB, static_cast<double>(idle.peakKiB) / 1024.0, scanMiB < 64 ? "met" : "NOT met");
  long long counter = counterOf(database, "01");
  std::printf("  counter of company 01 after the scan: %lld\n", counter);
  std::printf("  target: within 1.5 x baseline (%s)\n",
              scan.seconds <= 1.5 * baseline.seconds ? "met" : "NOT met");
  return counter > 0 ? 0 : 1;
}
