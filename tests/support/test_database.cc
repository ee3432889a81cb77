/*
 * Gives a test its own database location and cleans up what it made on a server. Without a server
 * the constructor only works out a path and creates no file; with one it creates a database, and
 * the destructor drops it. An empty serverName_ is what tells the destructor that there is nothing
 * to drop.
 */
#include "tests/support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "tests/support/outside_sql.h"

namespace tavo::test {

namespace {

std::string server() {
  const char* location = std::getenv("TAVO_TEST_SERVER");
  // Unset and empty mean the same: the embedded engine.
  return location ? location : "";
}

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
  // The process id and the counter keep parallel tests apart; the random part helps against a
  // leftover under a reused id.
  serverName_ = "tavo_test_" + std::to_string(getpid()) + "_" + std::to_string(++made) + "_" +
                std::to_string(random() % 100000);
  if (auto made = outsideExec(server(), "CREATE DATABASE " + serverName_); !made) {
    throw std::runtime_error(std::string("cannot make a test database: ") + made.message());
  }
  location_ = serverDatabase(server(), serverName_);
}

TestDatabase::~TestDatabase() {
  if (!serverName_.empty()) {
    // FORCE ends sessions still connected, which would otherwise make the drop fail.
    static_cast<void>(
        outsideExec(server(), "DROP DATABASE IF EXISTS " + serverName_ + " WITH (FORCE)"));
  }
}

}  // namespace tavo::test
