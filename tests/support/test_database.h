// The suite database of one test, on the engine the tests run on: a file of the embedded engine
// in the test's folder, or, when TAVO_TEST_SERVER is set, a database of the test's own on the
// server it names (the URI of a database there from which the tests may make others, as
// scripts/pg-cluster prints it). ctest runs the store's tests and the script tests once more so
// (the label "postgresql").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tavo::test {

// True when the tests run on the server.
bool testsOnServer();

class TestDatabase {
 public:
  // `name`: the file's name in `folder` on the embedded engine; on the server a new, empty
  // database (throws when the server cannot make one).
  explicit TestDatabase(const TempFolder& folder, std::string_view name = "suite.db");
  // Drops the server's database.
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // What Database::open and `Database=` take.
  const std::string& location() const { return location_; }

 private:
  std::string location_;
  std::string serverName_;  // empty for a file
};

// The server's URI for another database of it ("postgresql://u@/x?host=/s" with "y").
std::string serverDatabase(const std::string& serverLocation, const std::string& name);

}  // namespace tavo::test
