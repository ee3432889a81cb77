// Moving a suite: tavo-host --copy-database from the configured database into an empty one, of
// either engine, and back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "store/database.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

using Tables = std::map<std::string, std::vector<std::string>>;

// Every table's rows in key order, read through a connection of the test's own.
Tables everyTable(const std::string& location) {
  std::string error;
  auto connection = store::Database::connectTo(location, false, error);
  if (!connection) return {{"error", {error}}};
  Tables tables;
  for (const store::TableDef* table : store::suiteTables()) {
    tables[table->name] = tableRows(*connection, *table);
  }
  return tables;
}

HostRun copyTo(const SuiteFolder& suite, const std::string& target) {
  return runHostWith(suite.path(), {"--copy-database", target});
}

TEST(CopyDatabase, TheSuiteGoesIntoAnEmptyFileAndNeverOverAFullOne) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection&) {});
  Tables source = everyTable(suite.database());
  ASSERT_EQ(source.at("arh").size(), 16u);

  HostRun run = copyTo(suite, "copia.db");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_NE(run.transcript.find("arh: 16 registros, suma "), std::string::npos) << run.transcript;
  EXPECT_EQ(everyTable(suite.at("copia.db")), source);

  // A target that holds rows is refused and left as it was.
  std::string before = suite.read("copia.db");
  run = copyTo(suite, "copia.db");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("no está vacía (la tabla arh tiene 16 registros)"), std::string::npos)
      << run.errors;
  EXPECT_EQ(suite.read("copia.db"), before);

  // A target of others is refused, and a source that is not there is no copy.
  suite.write("otra.db", "esto no es una base de datos");
  run = copyTo(suite, "otra.db");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(suite.read("otra.db"), "esto no es una base de datos");
  run = copyTo(suite, suite.database());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("es la misma de origen"), std::string::npos) << run.errors;
}

// The sample suite starts in a file, moves to the server with one command, and back into a new
// file: every table equal, row for row.
TEST(CopyDatabase, ASuiteMovesFromItsFileToTheServerAndBack) {
  if (!testsOnServer()) GTEST_SKIP() << "needs a server";
  SuiteFolder onServer;
  TempFolder local;
  local.write("tavo-host.ini", "[Suite]\nLauncher=record\nSampleFiles=0\n");
  ASSERT_TRUE(openSampleDatabase(local.at("suite.db")));
  store::Database::close();
  Tables source = everyTable(local.at("suite.db"));

  HostRun there = runHostWith(local.path(), {"--copy-database", onServer.database()});
  ASSERT_EQ(there.exitCode, 0) << there;
  EXPECT_EQ(everyTable(onServer.database()), source);
  HostRun again = runHostWith(local.path(), {"--copy-database", onServer.database()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.errors.find("no está vacía"), std::string::npos) << again.errors;

  HostRun back = runHostWith(onServer.path(), {"--copy-database", "vuelta.db"});
  ASSERT_EQ(back.exitCode, 0) << back;
  EXPECT_EQ(everyTable(onServer.at("vuelta.db")), source);
}

}  // namespace
}  // namespace tavo::test
