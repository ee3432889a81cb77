// A suite in a temporary folder for one end-to-end test: tavo-host.ini with the drive C: mapped
// to the folder's "c" subfolder and batch files only recorded, the sample suite database (the
// folder's "suite.db", or a database of the test's own on the server when the tests run there),
// and the helpers to run scripts on it and to look into the database afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/database.h"
#include "tests/support/host_run.h"
#include "tests/support/outside_sql.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace tavo::test {

class SuiteFolder : public TempFolder {
 public:
  // `values`: extra lines of the [Values] section ("GLO:PATH=C:\\APLIC\\EMP01\\").
  explicit SuiteFolder(const std::vector<std::string>& values = {},
                       const std::string& launcher = "record");

  // The native path of a suite path on C: ("C:\\APP\\x" -> <folder>/c/APP/x).
  std::string onC(std::string_view suitePath) const;
  // Writes a file at a suite path on C:, in the suite's code page (Windows-1252).
  void writeOnC(std::string_view suitePath, std::string_view utf8Text) const;
  std::string readOnC(std::string_view suitePath) const;

  // Runs a script in the folder, `environment` ("NAME=VALUE") added to the host's.
  HostRun run(const std::string& script, const std::vector<std::string>& environment = {}) const;

  // Works on the folder's suite database from the test (the host is not running): the database
  // is created with the sample suite first when it does not exist yet.
  void withDatabase(const std::function<void(store::Connection&)>& work) const;

  // The suite database's location, as the folder's tavo-host.ini gives it now (a test may have
  // written one of its own): its Database= made absolute, or the folder's suite.db.
  std::string database() const;
  // What an outside SQL tool does on the suite database (outside_sql.h).
  std::vector<std::string> outsideRows(const std::string& sql) const {
    return test::outsideRows(database(), sql);
  }
  ::testing::AssertionResult outsideExec(const std::string& sql) const {
    return test::outsideExec(database(), sql);
  }

 private:
  TestDatabase database_;
};

// Creates and opens a suite database with the sample suite at `nativePath`, for tests that work
// in-process; the companies' folders are C:\EMP01\ and C:\EMP02\. False when it already existed
// or could not be made.
bool openSampleDatabase(const std::string& nativePath);

// Rows of one table, each as its values joined by "|" (NULL as ""), in key order.
std::vector<std::string> tableRows(store::Connection& connection, const store::TableDef& table);

}  // namespace tavo::test
