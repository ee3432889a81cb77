// The employee import of a large text file (by default 1,000,000 lines, 559 MB) through tavo-host
// and its window, measured whole (start, reading, checking, the move into the master, exit),
// against a bare insert loop: read the lines, hand the raw texts of the stored fields to one
// prepared insert, one transaction, WAL, no window. Both fill fresh copies of the same suite
// database; each must leave one row a line.
//
//   employee_import_bench [--lines N] [--rounds N] [--backend qt] [--keep]
//
// The baseline and the import run in turn, three rounds by default, and the fastest of each is
// compared. With --backend qt each round also imports through Qt windows, and the headless and Qt
// figures are shown with their ratio. The text file and the databases live in a scratch folder
// removed afterwards (left in place with --keep, for a profiler).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace tavo::bench {
namespace {

constexpr std::size_t kLineWidth = 559;

// ---------------------------------------------------------------------------------------------
// The text file: every stored field filled, names with the suite's accented letters
// (Windows-1252), a quarter of the codes with leading blanks, one employee in ten retired.

const char* const kSurnames[] = {"PEREZ GOMEZ",   "PE\321A RUIZ", "GARCIA LOPEZ",
                                 "MU\xD1OZ DIAZ", "RODRIGUEZ",    "G\xD3MEZ CASTA\xD1O"};
const char* const kNames[] = {"ANA MARIA", "JOS\xC9 LUIS", "MAR\315A",
                              "LUIS",      "CARMEN",       "IV\xC1N DAR\xCDO"};

void put(char* line, std::size_t column, const char* text) {
  std::copy(text, text + std::strlen(text), line + column - 1);
}

void putDate(char* line, std::size_t column, int day, int month, int year) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%04d", day, month, year);
  put(line, column, digits);
}

void writeEmployeeFile(const std::string& path, long lines) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) die("cannot write " + path);
  std::vector<char> buffer(4u << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  char line[kLineWidth + 2];
  for (long i = 0; i < lines; ++i) {
    std::memset(line, ' ', kLineWidth);
    line[kLineWidth] = '\r';
    line[kLineWidth + 1] = '\n';
    char text[32];
    std::snprintf(text, sizeof text, i % 4 == 0 ? "   E%08ld" : "E%08ld", i + 1);
    put(line, 1, text);
    put(line, 13, kSurnames[i % 6]);
    put(line, 38, kNames[(i / 6) % 6]);
    put(line, 63, i % 2 ? "F" : "M");
    int day = static_cast<int>(1 + i % 28), month = static_cast<int>(1 + i % 12);
    putDate(line, 64, day, month, 1990 + static_cast<int>(i % 30));
    putDate(line, 72, day, month, 1985 + static_cast<int>(i % 30));
    put(line, 80, "ADM");
    put(line, 84, "CONTADOR");
    put(line, 96, "010203040506");
    put(line, 108, "GRUPO UNO");
    put(line, 124, "SUBGRUPO DOS");
    put(line, 140, "12345678901234987654321098");
    put(line, 166, "1");
    put(line, 167, "01250");
    std::snprintf(text, sizeof text, "%012ld", 52000000 + i);
    put(line, 172, text);
    put(line, 184, "CBOGOTT0708");
    put(line, 195, "123456789012345");
    put(line, 210, "AP0910");
    put(line, 216, "543210987654321");
    put(line, 231, "DPTCC0001");
    bool retired = i % 10 == 0;
    put(line, 240, retired ? "R" : "A");
    putDate(line, 241, day, month, 1960 + static_cast<int>(i % 40));
    put(line, 249, "0203");
    if (retired) putDate(line, 253, day, month, 2020);
    put(line, 261, "SO3001234567");
    putDate(line, 275, day, month, 2019);
    put(line, 283, "00000000IN");
    putDate(line, 293, day, month, 2025);
    put(line, 301, "O+");
    putDate(line, 304, day, month, 2003);
    putDate(line, 312, day, month, 2024);
    put(line, 320, "0083312345678D00480");
    put(line, 340, "CALLE 10 NO 20-30 APTO 401    EXT 1234");
    putDate(line, 407, day, month, 1990);
    put(line, 415, "010020030040050060UBICACION OFIC ");
    put(line, 446, "FPCC");
    for (int v = 0; v < 10; ++v) {
      std::snprintf(text, sizeof text, "%011ld", (i * 37L + v * 1001L) % 100000000000L);
      put(line, 450 + 11 * static_cast<std::size_t>(v), text);
    }
    std::fwrite(line, 1, sizeof line, out);
  }
  if (std::fclose(out) != 0) die("cannot write " + path);
}

// ---------------------------------------------------------------------------------------------
// The baseline: the least a program loading the file must do. It reads the lines and hands each
// stored field's raw text, as it stands in the line, to one prepared insert: no decoding, no
// conversion, one transaction, WAL, as the suite's connections are set up.

struct BaselineColumn {
  const char* name;
  std::size_t column;  // from 1; 0 for the indicator, always "1"
  std::size_t width;
};

const BaselineColumn kBaseline[] = {
    {"empleado", 1, 12},      {"apellido", 13, 25},     {"nombre", 38, 25},
    {"sexo", 63, 1},          {"f_ingreso", 64, 8},     {"f_antiguedad", 72, 8},
    {"area", 80, 4},          {"oficio", 84, 12},       {"tipo_nom", 96, 2},
    {"clase_nom", 98, 2},     {"turno", 100, 2},        {"horario", 102, 2},
    {"rel_laboral", 104, 2},  {"rel_sindical", 106, 2}, {"grupo", 108, 16},
    {"subgrupo", 124, 16},    {"procedimto", 166, 1},   {"porc_rfte", 167, 5},
    {"docto_ident", 172, 12}, {"clase_docto", 184, 1},  {"expedido_en", 185, 5},
    {"forma_pago", 190, 1},   {"banco", 191, 2},        {"sucursal", 193, 2},
    {"cta_bco", 195, 15},     {"tipo_cta", 210, 1},     {"prop_cta", 211, 1},
    {"banco_g", 212, 2},      {"sucursal_g", 214, 2},   {"cta_bco_g", 216, 15},
    {"dpto", 231, 3},         {"ccosto", 234, 6},       {"estado", 240, 1},
    {"f_nace", 241, 8},       {"p_cargo", 249, 2},      {"nro_hijos", 251, 2},
    {"f_retiro", 253, 8},     {"est_civil", 261, 2},    {"f_ult_salar", 275, 8},
    {"ind_ult_salar", 0, 0},  {"f_jubilado", 283, 8},   {"tp_contr", 291, 2},
    {"f_vcmt_contr", 293, 8}, {"grupo_rh", 301, 3},     {"f_ult_retiro", 304, 8},
    {"f_vac", 312, 8},        {"fact_prest", 320, 5},   {"jornada", 333, 1},
    {"n_hrs_p", 334, 6},      {"fch_l50", 407, 8},      {"cdg_ccf", 448, 2},
    {"fondo", 446, 2},        {"var_tra_01", 450, 11},  {"var_tra_02", 461, 11},
    {"var_tra_03", 472, 11},  {"var_tra_04", 483, 11},  {"var_tra_05", 494, 11},
    {"var_tra_06", 505, 11},  {"var_tra_07", 516, 11},  {"var_tra_08", 527, 11},
    {"var_tra_09", 538, 11},  {"var_tra_10", 549, 11},
};
constexpr int kBaselineColumns = static_cast<int>(std::size(kBaseline));

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    die(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

struct Timing {
  double seconds = 0;
  double cpuSeconds = 0;
};

Timing runBaseline(const std::string& database, const std::string& textFile) {
  double start = now();
  double cpuStart = cpuTime();
  sqlite3* db = nullptr;
  check(sqlite3_open(database.c_str(), &db), db, "open");
  sqlite3_busy_timeout(db, 10000);
  check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr,
                     nullptr),
        db, "pragma");
  std::string sql = "INSERT INTO emp (";
  for (int i = 0; i < kBaselineColumns; ++i) sql += std::string(i ? ", " : "") + kBaseline[i].name;
  sql += ") VALUES (";
  for (int i = 0; i < kBaselineColumns; ++i) sql += i ? ", ?" : "?";
  sql += ")";
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db, "prepare");
  check(sqlite3_exec(db, "DELETE FROM emp", nullptr, nullptr, nullptr), db, "delete");
  check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");

  std::FILE* in = std::fopen(textFile.c_str(), "rb");
  if (!in) die("cannot read " + textFile);
  std::vector<char> buffer(1u << 20);
  std::string line, pending;
  std::size_t got = 0;
  auto insertLine = [&](std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.size() < kLineWidth) {
      line.assign(raw);
      line.append(kLineWidth - line.size(), ' ');
      raw = line;
    }
    for (int i = 0; i < kBaselineColumns; ++i) {
      const BaselineColumn& c = kBaseline[i];
      if (c.column == 0) {
        sqlite3_bind_text(insert, i + 1, "1", 1, SQLITE_STATIC);
      } else {
        sqlite3_bind_text(insert, i + 1, raw.data() + c.column - 1, static_cast<int>(c.width),
                          SQLITE_STATIC);
      }
    }
    sqlite3_step(insert);  // a repeated code is refused, as by the import
    sqlite3_reset(insert);
  };
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    std::string_view chunk(buffer.data(), got);
    while (!chunk.empty()) {
      auto end = chunk.find('\n');
      if (end == std::string_view::npos) {
        pending.append(chunk);
        break;
      }
      if (pending.empty()) {
        insertLine(chunk.substr(0, end));
      } else {
        pending.append(chunk.substr(0, end));
        insertLine(pending);
        pending.clear();
      }
      chunk.remove_prefix(end + 1);
    }
  }
  if (!pending.empty()) insertLine(pending);
  std::fclose(in);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return {now() - start, cpuTime() - cpuStart};
}

// Folds the database's write-ahead log into it, so that the file alone holds everything and can
// be copied or renamed.
void checkpoint(const std::string& database) {
  sqlite3* db = nullptr;
  check(sqlite3_open(database.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db,
        "checkpoint");
  sqlite3_close(db);
}

long long employeeCount(const std::string& database) {
  sqlite3* db = nullptr;
  long long count = -1;
  sqlite3_stmt* query = nullptr;
  if (sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM emp", -1, &query, nullptr) == SQLITE_OK &&
      sqlite3_step(query) == SQLITE_ROW) {
    count = sqlite3_column_int64(query, 0);
  }
  sqlite3_finalize(query);
  sqlite3_close(db);
  return count;
}

const char* const kImportScript =
    "start TAVO:IMPINI\n"
    "type ?GLO:ARHIMP Funcionarios\n"
    "type ?GLO:OUPUT C:\\IMP\\funx.txt\n"
    "check ?LOC:BORRA 1\n"
    "accept ?Button2\n";

// Imports into a fresh copy of `pristine`, left as `kept` in the folder.
HostRun runImport(const ScratchFolder& folder, const std::string& pristine,
                  const std::string& backend, const std::string& kept) {
  std::filesystem::copy_file(pristine, folder.at("suite.db"),
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> arguments;
  if (backend != "headless") arguments = {"--backend", backend};
  HostRun run = runHost(folder, kImportScript, arguments);
  if (run.exitCode != 0) die("tavo-host (" + backend + ") failed: " + run.errors + run.transcript);
  checkpoint(folder.at("suite.db"));
  std::filesystem::rename(folder.at("suite.db"), kept);
  return run;
}

// The fastest of the rounds, and the most memory any took.
struct Best {
  double seconds = 1e300;
  double cpuSeconds = 0;
  long peakKiB = 0;
  void take(double s, double cpu, long peak) {
    if (s < seconds) {
      seconds = s;
      cpuSeconds = cpu;
    }
    peakKiB = std::max(peakKiB, peak);
  }
};

}  // namespace
}  // namespace tavo::bench

int main(int argc, char** argv) {
  using namespace tavo::bench;
  long lines = 1'000'000;
  std::string backend;
  bool keep = false;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--lines" && i + 1 < argc) {
      lines = std::atol(argv[++i]);
    } else if (a == "--backend" && i + 1 < argc) {
      backend = argv[++i];
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (a == "--keep") {
      keep = true;
    } else {
      die("usage: employee_import_bench [--lines N] [--rounds N] [--backend qt] [--keep]");
    }
  }
  if (lines <= 0 || rounds <= 0) die("--lines and --rounds take positive numbers");

  ScratchFolder folder;
  if (keep) folder.keep();
  writeHostSettings(folder);
  std::filesystem::create_directories(folder.at("c/IMP"));
  std::string textFile = folder.at("c/IMP/funx.txt");
  double start = now();
  writeEmployeeFile(textFile, lines);
  auto bytes = std::filesystem::file_size(textFile);
  std::printf("employee import: %ld lines, %.0f MB (written in %.1f s)\n", lines,
              static_cast<double>(bytes) / 1e6, now() - start);

  // The suite database as the host creates it, kept aside; every run fills a copy of it.
  HostRun created = runHost(folder, "");
  if (created.exitCode != 0) die("tavo-host cannot create the suite: " + created.errors);
  std::string pristine = folder.at("pristine.db");
  checkpoint(folder.at("suite.db"));
  std::filesystem::rename(folder.at("suite.db"), pristine);
  std::string baselineDb = folder.at("baseline.db");
  std::filesystem::copy_file(pristine, baselineDb);

  // Rounds of the baseline and the import in turn, each into a fresh copy of the database; the
  // fastest of each counts, so that a passing load on the machine weighs on neither.
  std::vector<std::string> backends = {"headless"};
  if (!backend.empty() && backend != "headless") backends.push_back(backend);
  Best base;
  std::vector<Best> imports(backends.size());
  for (int round = 1; round <= rounds; ++round) {
    std::filesystem::copy_file(pristine, baselineDb,
                               std::filesystem::copy_options::overwrite_existing);
    Timing t = runBaseline(baselineDb, textFile);
    base.take(t.seconds, t.cpuSeconds, 0);
    std::printf("  round %d: baseline %.2f s", round, t.seconds);
    for (std::size_t b = 0; b < backends.size(); ++b) {
      HostRun run = runImport(folder, pristine, backends[b], folder.at(backends[b] + ".db"));
      imports[b].take(run.seconds, run.cpuSeconds, run.peakKiB);
      std::printf(", %s %.2f s", backends[b].c_str(), run.seconds);
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  std::printf("  baseline, raw fields into one prepared insert:    %8.2f s (cpu %.2f s)\n",
              base.seconds, base.cpuSeconds);
  for (std::size_t b = 0; b < backends.size(); ++b) {
    std::printf(
        "  tavo-host, %-8s backend:                   %8.2f s (cpu %.2f s), peak memory %.1f "
        "MiB, %.2f x baseline\n",
        backends[b].c_str(), imports[b].seconds, imports[b].cpuSeconds,
        static_cast<double>(imports[b].peakKiB) / 1024.0, imports[b].seconds / base.seconds);
  }
  if (backends.size() == 2) {
    std::printf("  %s / headless: %.2f\n", backends[1].c_str(),
                imports[1].seconds / imports[0].seconds);
  }
  long long inserted = employeeCount(baselineDb);
  std::printf("  baseline: %lld rows inserted\n", inserted);
  bool ok = inserted == lines;
  for (const auto& b : backends) {
    long long imported = employeeCount(folder.at(b + ".db"));
    std::printf("  %s: %lld employees imported\n", b.c_str(), imported);
    ok = ok && imported == lines;
  }
  std::printf("  target: import within 1.0 x baseline (%s), peak memory under 64 MiB (%s)\n",
              imports[0].seconds <= base.seconds ? "met" : "NOT met",
              imports[0].peakKiB < 64L * 1024 ? "met" : "NOT met");
  return ok ? 0 : 1;
}
