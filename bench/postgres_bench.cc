// The suite on a PostgreSQL server, against the server's own fastest ways in the same run, on a
// throwaway cluster the bench starts (scripts/pg-cluster) and stops:
//
//   - the employee import of a text file (1,000,000 lines by default) through tavo-host and its
//     window, measured whole (start, reading, checking, staging, the move into the master, exit),
//     against a baseline that COPYs the very rows the import stored into the same table of a fresh
//     suite database, in one transaction with the emptying;
//   - the counters update's scan of company 01's movements (600,000 of 1,000,000) through tavo-host
//     against a plain ordered SELECT of the same rows.
//
//   postgres_bench [--lines N] [--movements N] [--rounds N]
//
// The fastest round of each is compared; the host's peak memory is the largest of its rounds.
#include <libpq-fe.h>
#include <unistd.h>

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

// The cluster, stopped however the bench ends (die() exits through the static destructors).
struct Cluster {
  std::string folder;
  std::string server;  // the URI of its "postgres" database
  ~Cluster() {
    if (!folder.empty()) {
      std::string stop = std::string(TAVO_SOURCE_DIR) + "/scripts/pg-cluster stop " + folder;
      if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "cannot stop %s\n", folder.c_str());
    }
  }
};
Cluster cluster;

void startCluster(const ScratchFolder& scratch) {
  // Beside the scratch folder, not in it: the server's user must reach its own folder.
  cluster.folder = "/tmp/tavo-bench-pg-" + std::to_string(getpid());
  std::string start = std::string(TAVO_SOURCE_DIR) + "/scripts/pg-cluster start " + cluster.folder +
                      " > " + scratch.at("pg-uri");
  if (std::system(start.c_str()) != 0) die("cannot start the cluster");
  std::ifstream uri(scratch.at("pg-uri"));
  std::getline(uri, cluster.server);
}

std::string databaseUri(const std::string& name) {
  std::string uri = cluster.server;
  std::size_t slash = uri.find("/postgres?");
  return uri.replace(slash, std::strlen("/postgres"), "/" + name);
}

PGconn* connect(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  if (PQstatus(connection) != CONNECTION_OK) die(PQerrorMessage(connection));
  return connection;
}

void execute(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    die(sql + ": " + PQresultErrorMessage(result));
  }
  PQclear(result);
}

long long countOf(const std::string& uri, const std::string& sql) {
  PGconn* connection = connect(uri);
  PGresult* result = PQexec(connection, sql.c_str());
  long long value =
      PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(result, 0, 0)) : -1;
  PQclear(result);
  PQfinish(connection);
  return value;
}

// A new suite database on the server, made by tavo-host itself (schema and sample suite).
std::string newSuite(const ScratchFolder& folder, const std::string& name) {
  PGconn* server = connect(cluster.server);
  execute(server, "CREATE DATABASE " + name);
  PQfinish(server);
  std::string uri = databaseUri(name);
  std::ofstream ini(folder.at("tavo-host.ini"), std::ios::trunc);
  ini << "[Suite]\nDatabase=" << uri << "\nLauncher=record\nPatience=7200\nSampleFiles=0\n"
      << "[Drives]\nC=" << folder.at("c") << "\n";
  ini.close();
  HostRun created = runHost(folder, "");
  if (created.exitCode != 0) die("tavo-host cannot create the suite: " + created.errors);
  return uri;
}

// Every stored field of some kind filled: codes, names with accented letters (Windows-1252),
// dates, one employee in ten retired, amounts.
void writeEmployeeFile(const std::string& path, long lines) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) die("cannot write " + path);
  char line[kLineWidth + 2];
  auto put = [&line](std::size_t column, const char* text) {
    std::copy_n(text, std::strlen(text), line + column - 1);
  };
  const char* const surnames[] = {"PEREZ GOMEZ", "PE\321A RUIZ", "MU\xD1OZ DIAZ", "RODRIGUEZ"};
  const char* const names[] = {"ANA MARIA", "JOS\xC9 LUIS", "MAR\315A", "IV\xC1N DAR\xCDO"};
  for (long i = 0; i < lines; ++i) {
    std::memset(line, ' ', kLineWidth);
    line[kLineWidth] = '\r';
    line[kLineWidth + 1] = '\n';
    char text[32];
    std::snprintf(text, sizeof text, "E%08ld", i + 1);
    put(1, text);
    put(13, surnames[i % 4]);
    put(38, names[(i / 4) % 4]);
    put(63, i % 2 ? "F" : "M");
    std::snprintf(text, sizeof text, "%02ld%02ld%04ld", 1 + i % 28, 1 + i % 12, 1990 + i % 30);
    put(64, text);
    put(72, text);
    put(241, text);
    put(84, "CONTADOR");
    put(108, "GRUPO UNO");
    put(195, "123456789012345");
    put(240, i % 10 == 0 ? "R" : "A");
    if (i % 10 == 0) put(253, text);
    for (int v = 0; v < 10; ++v) {
      std::snprintf(text, sizeof text, "%011ld", (i * 37L + v * 1001L) % 100000000000L);
      put(450 + 11 * static_cast<std::size_t>(v), text);
    }
    std::fwrite(line, 1, sizeof line, out);
  }
  if (std::fclose(out) != 0) die("cannot write " + path);
}

// The table's rows in COPY's text format, into a file.
void dumpTable(const std::string& uri, const std::string& table, const std::string& path) {
  PGconn* connection = connect(uri);
  PGresult* result = PQexec(connection, ("COPY " + table + " TO STDOUT").c_str());
  if (PQresultStatus(result) != PGRES_COPY_OUT) die(PQresultErrorMessage(result));
  PQclear(result);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  char* row = nullptr;
  int bytes;
  while ((bytes = PQgetCopyData(connection, &row, 0)) > 0) {
    std::fwrite(row, 1, static_cast<std::size_t>(bytes), out);
    PQfreemem(row);
  }
  std::fclose(out);
  while (PGresult* end = PQgetResult(connection)) PQclear(end);
  PQfinish(connection);
}

// The baseline: the emptying and one COPY of the rows in the file, one transaction.
double copyIn(const std::string& uri, const std::string& table, const std::string& path) {
  double start = now();
  PGconn* connection = connect(uri);
  execute(connection, "BEGIN");
  execute(connection, "DELETE FROM " + table);
  PGresult* result = PQexec(connection, ("COPY " + table + " FROM STDIN").c_str());
  if (PQresultStatus(result) != PGRES_COPY_IN) die(PQresultErrorMessage(result));
  PQclear(result);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::vector<char> buffer(1u << 16);
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    if (PQputCopyData(connection, buffer.data(), static_cast<int>(got)) != 1) die("COPY failed");
  }
  std::fclose(in);
  if (PQputCopyEnd(connection, nullptr) != 1) die("COPY failed");
  while (PGresult* end = PQgetResult(connection)) {
    if (PQresultStatus(end) != PGRES_COMMAND_OK) die(PQresultErrorMessage(end));
    PQclear(end);
  }
  execute(connection, "COMMIT");
  PQfinish(connection);
  return now() - start;
}

// `total` movements, 60% of company 01, in an order that is not the key's.
void addMovements(const std::string& uri, long total) {
  PGconn* connection = connect(uri);
  execute(connection, "BEGIN");
  PGresult* result = PQexec(connection,
                            "COPY mch (compania, ano, periodo, tipo_cpb, comprobante, linea, "
                            "fecha, cuenta, debito, credito, consecutivo) FROM STDIN");
  if (PQresultStatus(result) != PGRES_COPY_IN) die(PQresultErrorMessage(result));
  PQclear(result);
  std::string lines;
  const char* companies[] = {"01", "01", "01", "02", "03", "04", "05", "01", "01", "01"};
  for (long i = 0; i < total; ++i) {
    long n = (i * 7919) % total;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s\t%04ld\t%02ld\t%s\t%08ld\t%ld\t2026-%02ld-%02ld\t%s\t%ld\t%ld\t"
                  "CD-0001%08ld\n",
                  companies[n % 10], 2000 + n % 25, 1 + n % 12, n % 2 ? "CD" : "CE", n / 4,
                  n % 4 + 1, 1 + n % 12, 1 + n % 28, n % 2 ? "110505" : "510506",
                  n % 2 ? 0 : 1000 + n, n % 2 ? 1000 + n : 0, 10000000 + n);
    lines += line;
    if (lines.size() > (1u << 16) || i + 1 == total) {
      if (PQputCopyData(connection, lines.data(), static_cast<int>(lines.size())) != 1) {
        die("COPY failed");
      }
      lines.clear();
    }
  }
  if (PQputCopyEnd(connection, nullptr) != 1) die("COPY failed");
  while (PGresult* end = PQgetResult(connection)) {
    if (PQresultStatus(end) != PGRES_COMMAND_OK) die(PQresultErrorMessage(end));
    PQclear(end);
  }
  execute(connection, "COMMIT");
  execute(connection, "ANALYZE mch");
  PQfinish(connection);
}

// The plain ordered SELECT of company 01's movements, every value read.
double orderedSelect(const std::string& uri, long long& rows) {
  double start = now();
  PGconn* connection = connect(uri);
  PGresult* result = PQexec(connection,
                            "SELECT * FROM mch WHERE compania = '01' ORDER BY compania, ano, "
                            "periodo, tipo_cpb, comprobante, linea");
  if (PQresultStatus(result) != PGRES_TUPLES_OK) die(PQresultErrorMessage(result));
  rows = PQntuples(result);
  std::size_t bytes = 0;
  for (int r = 0; r < PQntuples(result); ++r) {
    for (int c = 0; c < PQnfields(result); ++c) {
      bytes +=
          static_cast<std::size_t>(PQgetlength(result, r, c)) + (*PQgetvalue(result, r, c) != 0);
    }
  }
  PQclear(result);
  PQfinish(connection);
  if (bytes == 0) die("the baseline read nothing");
  return now() - start;
}

}  // namespace
}  // namespace tavo::bench

int main(int argc, char** argv) {
  using namespace tavo::bench;
  long lines = 1'000'000;
  long movements = 1'000'000;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--lines" && i + 1 < argc) {
      lines = std::atol(argv[++i]);
    } else if (a == "--movements" && i + 1 < argc) {
      movements = std::atol(argv[++i]);
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      die("usage: postgres_bench [--lines N] [--movements N] [--rounds N]");
    }
  }
  if (lines <= 0 || movements <= 0 || movements % 7919 == 0 || rounds <= 0) die("bad numbers");

  ScratchFolder folder;
  startCluster(folder);
  writeHostSettings(folder);
  std::string text = folder.at("c/IMP/funx.txt");
  std::filesystem::create_directories(folder.at("c/IMP"));
  writeEmployeeFile(text, lines);

  const char* importScript =
      "start TAVO:IMPINI\ntype ?GLO:ARHIMP Funcionarios\ntype ?GLO:OUPUT C:\\IMP\\funx.txt\n"
      "check ?LOC:BORRA 1\naccept ?Button2\n";
  double importBest = 1e300, copyBest = 1e300;
  long importPeak = 0;
  for (int round = 0; round < rounds; ++round) {
    std::string uri = newSuite(folder, "importado" + std::to_string(round));
    HostRun run = runHost(folder, importScript);
    if (run.exitCode != 0) die("the import failed: " + run.errors + run.transcript);
    if (countOf(uri, "SELECT count(*) FROM emp") != lines) die("the import lost rows");
    importBest = std::min(importBest, run.seconds);
    importPeak = std::max(importPeak, run.peakKiB);
    if (round == 0) dumpTable(uri, "emp", folder.at("emp.copy"));
    std::string base = newSuite(folder, "copiado" + std::to_string(round));
    copyBest = std::min(copyBest, copyIn(base, "emp", folder.at("emp.copy")));
    if (countOf(base, "SELECT count(*) FROM emp") != lines) die("the baseline lost rows");
  }
  std::printf("employee import on PostgreSQL, %ld lines, the fastest of %d rounds:\n", lines,
              rounds);
  std::printf("  baseline, COPY of the same rows into emp:  %7.2f s\n", copyBest);
  std::printf(
      "  tavo-host, the import through the window:  %7.2f s, %.2f x baseline, peak %ld MiB\n",
      importBest, importBest / copyBest, importPeak / 1024);
  std::printf("  target: within 1.25 x baseline, under 64 MiB (%s)\n",
              importBest <= 1.25 * copyBest && importPeak < 64L * 1024 ? "met" : "NOT met");

  std::string counters = newSuite(folder, "contadores");
  addMovements(counters, movements);
  double scanBest = 1e300, selectBest = 1e300;
  long scanPeak = 0;
  long long rows = 0;
  for (int round = 0; round < rounds; ++round) {
    selectBest = std::min(selectBest, orderedSelect(counters, rows));
    HostRun scan = runHost(folder, "set GLO:CIAUSR 01\nstart TAVO:GENCNS\naccept ?Button2\n");
    if (scan.exitCode != 0) die("the scan failed: " + scan.errors + scan.transcript);
    scanBest = std::min(scanBest, scan.seconds);
    scanPeak = std::max(scanPeak, scan.peakKiB);
  }
  std::printf("counters scan on PostgreSQL, %ld movements, %lld of company 01:\n", movements, rows);
  std::printf("  baseline, ordered SELECT of company 01:    %7.2f s\n", selectBest);
  std::printf(
      "  tavo-host, the scan through the window:    %7.2f s, %.2f x baseline, peak %ld MiB\n",
      scanBest, scanBest / selectBest, scanPeak / 1024);
  std::printf("  target: within 1.5 x baseline, under 64 MiB (%s)\n",
              scanBest <= 1.5 * selectBest && scanPeak < 64L * 1024 ? "met" : "NOT met");
  return 0;
}
