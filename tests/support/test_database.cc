#include "tests/support/test_database.h"

#ifdef TAVO_WITH_POSTGRESQL
#include <libpq-fe.h>
#endif
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace tavo::test {

namespace {

std::string server() {
  const char* location = std::getenv("TAVO_TEST_SERVER");
  return location ? location : "";
}

#ifdef TAVO_WITH_POSTGRESQL
std::vector<std::string> serverRows(const std::string& location, const std::string& sql) {
  PGconn* connection = PQconnectdb(location.c_str());
  std::vector<std::string> rows;
  if (PQstatus(connection) != CONNECTION_OK) {
    rows = {std::string("error: ") + PQerrorMessage(connection)};
    PQfinish(connection);
    return rows;
  }
  PQsetClientEncoding(connection, "UTF8");
  // Several statements in one text: the last one's rows come last.
  PQsendQuery(connection, sql.c_str());
  while (PGresult* result = PQgetResult(connection)) {
    ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK) {
      rows.clear();
      for (int t = 0; t < PQntuples(result); ++t) {
        std::string row;
        for (int c = 0; c < PQnfields(result); ++c) {
          if (c) row += "|";
          row += PQgetisnull(result, t, c) ? "null" : PQgetvalue(result, t, c);
        }
        rows.push_back(row);
      }
    } else if (status != PGRES_COMMAND_OK) {
      rows = {std::string("error: ") + PQresultErrorMessage(result)};
    }
    PQclear(result);
  }
  PQfinish(connection);
  return rows;
}
#else
std::vector<std::string> serverRows(const std::string&, const std::string&) {
  return {"error: this build has no PostgreSQL client"};
}
#endif

}  // namespace

bool testsOnServer() {
  return !server().empty();
}

std::string serverDatabase(const std::string& serverLocation, const std::string& name) {
  std::size_t scheme = serverLocation.find("://");
  std::size_t path = serverLocation.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  std::size_t query = serverLocation.find('?');
  if (path == std::string::npos || (query != std::string::npos && path > query)) path = query;
  std::string location = serverLocation.substr(0, path) + "/" + name;
  if (query != std::string::npos) location += serverLocation.substr(query);
  return location;
}

TestDatabase::TestDatabase(const TempFolder& folder, std::string_view name) {
  if (!testsOnServer()) {
    location_ = folder.at(name);
    return;
  }
  static std::atomic<int> made{0};
  std::random_device random;
  serverName_ = "tavo_test_" + std::to_string(getpid()) + "_" + std::to_string(++made) + "_" +
                std::to_string(random() % 100000);
  auto result = serverRows(server(), "CREATE DATABASE " + serverName_);
  if (!result.empty()) throw std::runtime_error("cannot make a test database: " + result[0]);
  location_ = serverDatabase(server(), serverName_);
}

TestDatabase::~TestDatabase() {
  if (!serverName_.empty()) {
    serverRows(server(), "DROP DATABASE IF EXISTS " + serverName_ + " WITH (FORCE)");
  }
}

}  // namespace tavo::test
