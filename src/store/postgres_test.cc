// The suite database on a PostgreSQL server: what differs from a file (creating the schema in an
// empty database, refusing one of others, reaching the server, passwords, a lost connection).
// The tests that need a server run only when the tests run on one (test_database.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/file.h"
#include "store/location.h"
#include "store/records.h"
#include "tests/support/outside_sql.h"
#include "tests/support/test_database.h"

namespace tavo::store {
namespace {

// Runs each location through both maskers: shownLocation for the location alone, and
// withoutPassword for a message that holds the location and, apart from it, a password.
TEST(Location, APasswordIsMaskedWhereverTheLocationIsShown) {
  struct Case {
    const char* location;
    const char* shown;
  };
  // The second path has a colon and an at sign but no server scheme, so it must stay as it is. In
  // p@ss@db the password runs to the last at sign. The scheme counts in capitals too, and a
  // password given as a query parameter is masked as well.
  const Case cases[] = {
      {"suite.db", "suite.db"},
      {"/srv/a:b@c/suite.db", "/srv/a:b@c/suite.db"},
      {"postgresql://suite@db/empresa", "postgresql://suite@db/empresa"},
      {"postgresql://suite:s3cr3t@db:5432/empresa", "postgresql://suite:***@db:5432/empresa"},
      {"POSTGRES://suite:p@ss@db/empresa", "POSTGRES://suite:***@db/empresa"},
      {"postgresql:///empresa?host=/run/pg&password=s3cr3t&user=suite",
       "postgresql:///empresa?host=/run/pg&password=***&user=suite"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownLocation(c.location), c.shown) << c.location;
    std::string message = withoutPassword(
        std::string("falló '") + c.location + "': la clave s3cr3t no vale", c.location);
    // Compares two truths: the location is gone from the message exactly when it had something to
    // mask. For suite.db both sides are false, as it is still there and is shown unchanged.
    EXPECT_EQ(message.find(c.location) == std::string::npos, std::string(c.location) != c.shown)
        << message;
    // The message also names s3cr3t outside the location, and that copy must go too. The condition
    // is needed because in the other cases s3cr3t is not the location's password, so nothing
    // requires it to be hidden.
    if (std::string(c.location).find("s3cr3t") != std::string::npos) {
      EXPECT_EQ(message.find("s3cr3t"), std::string::npos) << message;
    }
  }
  EXPECT_TRUE(isServerLocation("postgresql://x/y"));
  // The name starts like the scheme but lacks the "://", so it is a file.
  EXPECT_FALSE(isServerLocation("postgresql.db"));
}

#ifdef TAVO_WITH_POSTGRESQL
TEST(Location, AServerThatCannotBeReachedIsNamedAtOnce) {
  test::TempFolder folder;
  // The host is a path inside the temporary folder, where libpq looks for a Unix socket. None
  // exists there, so the failure needs no network.
  std::string location = "postgresql://suite:s3cr3t@/empresa?host=" + folder.at("no-server");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Database::open(location), Database::OpenResult::kCannotOpen);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  // rfind from position 0 is a prefix test. The text after the colon gives the cause and is not
  // fixed here.
  EXPECT_EQ(Database::lastOpenError().rfind("no se pudo conectar con el servidor de la base de "
                                            "datos '" +
                                                shownLocation(location) + "': ",
                                            0),
            0u)
      << Database::lastOpenError();
  EXPECT_EQ(Database::lastOpenError().find("s3cr3t"), std::string::npos);
  EXPECT_FALSE(Database::isOpen());
}

#endif

// Gives each test a server database of its own, and skips the test when the run has no server. The
// database is optional because it must not be made before that question is answered. TearDown
// closes the suite's connection before the members are destroyed, and the folder, declared first,
// outlives the database.
class ServerDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::testsOnServer()) GTEST_SKIP() << "needs a server";
    database_.emplace(folder_);
    location_ = database_->location();
  }
  void TearDown() override { Database::close(); }

  // Looks at the database by its location, without going through the Database class under test.
  std::vector<std::string> outside(const std::string& sql) const {
    return test::outsideRows(location_, sql);
  }
  std::vector<std::string> tables() const {
    return outside(
        "SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1");
  }

  test::TempFolder folder_;
  std::optional<test::TestDatabase> database_;
  std::string location_;
};

// Opens the same database three times: with a seed that fails, with one that works, and once more
// when it is already made.
TEST_F(ServerDatabase, AnEmptyDatabaseGetsTheSchemaAndTheSeedInOneTransaction) {
  // The row is added before the throw, so the rollback has data to undo as well as tables.
  auto throwing = [](Connection&) {
    File<BdgRecord>().add({"01", ""});
    throw std::runtime_error("sin datos de muestra");
  };
  // The exception does not leave open: it becomes a result, and its text ends up in the error
  // message.
  EXPECT_EQ(Database::open(location_, throwing), Database::OpenResult::kCannotOpen);
  EXPECT_NE(Database::lastOpenError().find("sin datos de muestra"), std::string::npos);
  EXPECT_EQ(tables(), std::vector<std::string>{}) << "nothing of a failed creation stays";

  int seeds = 0;
  // The counter shows later that reopening does not seed again. Adding through File proves that
  // the suite's ordinary classes already work on the connection while the database is still being
  // created.
  auto seed = [&](Connection& connection) {
    ++seeds;
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_EQ(File<BdgRecord>().add({"01", "Principal"}), Status::kOk);
  };
  ASSERT_EQ(Database::open(location_, seed), Database::OpenResult::kCreated)
      << Database::lastOpenError();
  std::vector<std::string> expected = {"suite_schema"};
  for (const TableDef* table : suiteTables()) expected.push_back(table->name);
  // The server returns the names in order, so the expected list, which starts with suite_schema,
  // must be sorted to match.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tables(), expected);
  // Reads by position compare and sort by the key's columns in this order, so the index has to
  // list them in the same order to serve those reads.
  EXPECT_EQ(outside("SELECT indexdef FROM pg_indexes WHERE indexname = 'arh_arhllave'"),
            std::vector<std::string>{"CREATE UNIQUE INDEX arh_arhllave ON public.arh USING btree "
                                     "(compania, aplicacion, archivo)"});
  // One distinct value, C, proves it for every text column at once. The marker table is left out
  // because its name column is created without a collation.
  EXPECT_EQ(outside("SELECT DISTINCT collation_name FROM information_schema.columns WHERE "
                    "table_schema = current_schema() AND data_type = 'text' AND table_name <> "
                    "'suite_schema'"),
            std::vector<std::string>{"C"});
  EXPECT_EQ(outside("SELECT name || ' ' || version FROM suite_schema"),
            std::vector<std::string>{"tavo-suite 1"});

  // On reopening, the marker is found, so the result is kOpened, the seed count stays at 1 and the
  // single record is still there.
  Database::close();
  ASSERT_EQ(Database::open(location_, seed), Database::OpenResult::kOpened);
  EXPECT_EQ(seeds, 1);
  EXPECT_EQ(File<BdgRecord>().records(), 1);
}

TEST_F(ServerDatabase, ADatabaseOfOthersIsRefusedUntouched) {
  struct Refusal {
    const char* what;
    const char* sql;
    Database::OpenResult result;
    const char* message;  // after "la base de datos '<location>' "
  };
  // The cases stop at successive checks: no marker table, a marker with another name, and the
  // right name with version 7 where this program uses 1.
  const Refusal cases[] = {
      {"tables of others", "CREATE TABLE clientes (nombre TEXT)",
       Database::OpenResult::kForeignSchema, "no es de la suite (falta la tabla suite_schema)"},
      {"a marker of another program",
       "CREATE TABLE suite_schema (name TEXT, version INTEGER); "
       "INSERT INTO suite_schema VALUES ('otra', 1)",
       Database::OpenResult::kForeignSchema,
       "no es de la suite (suite_schema la declara de 'otra')"},
      {"another version",
       "CREATE TABLE suite_schema (name TEXT, version INTEGER); "
       "INSERT INTO suite_schema VALUES ('tavo-suite', 7)",
       Database::OpenResult::kForeignSchema,
       "tiene la versión 7 del esquema de la suite, y este programa usa la versión 1"},
  };
  for (const Refusal& c : cases) {
    test::TestDatabase other(folder_, c.what);
    ASSERT_TRUE(test::outsideExec(other.location(), c.sql));
    // The count is taken again after the refusal; a difference would mean that the open had
    // created or dropped tables in a database that is not the suite's.
    std::vector<std::string> before = test::outsideRows(
        other.location(), "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()");
    EXPECT_EQ(Database::open(other.location()), c.result) << c.what;
    // The whole message is compared, with the location as written, so this expects a location
    // without a password to mask.
    EXPECT_EQ(Database::lastOpenError(),
              "la base de datos '" + other.location() + "' " + c.message);
    EXPECT_EQ(
        test::outsideRows(other.location(),
                          "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"),
        before)
        << c.what;
  }
}

TEST_F(ServerDatabase, AWrongPasswordIsRefusedWithoutShowingIt) {
  // A role of this run's own: the cluster's roles are every test process's.
  std::string role = "tavo_clave_" + std::to_string(std::random_device{}());
  ASSERT_TRUE(test::outsideExec(location_, "DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role +
                                               " LOGIN PASSWORD 'la-buena'"));
  // The test's database as the role would name it, with a wrong password.
  std::string wrong = location_;
  std::size_t user = wrong.find("://") + 3;
  wrong.replace(user, wrong.find('@') - user, role + ":la-mala");
  EXPECT_EQ(Database::open(wrong), Database::OpenResult::kCannotOpen);
  EXPECT_EQ(Database::lastOpenError().find("la-mala"), std::string::npos)
      << Database::lastOpenError();
  EXPECT_NE(Database::lastOpenError().find(role + ":***@"), std::string::npos)
      << Database::lastOpenError();
  // This wording comes from the server and shows that the refusal happened at authentication, not
  // because the server could not be reached.
  EXPECT_NE(Database::lastOpenError().find("password authentication failed"), std::string::npos)
      << Database::lastOpenError();
  // Roles belong to the whole cluster and would outlive this test's database.
  EXPECT_TRUE(test::outsideExec(location_, "DROP ROLE " + role));
}

// The server ends the connection in the middle of a stream, as a server that restarts would:
// the transaction is abandoned whole, the caller is told, and the next work reconnects.
TEST_F(ServerDatabase, AConnectionLostInAStreamAbandonsItAndTheNextWorkReconnects) {
  ASSERT_EQ(Database::open(location_), Database::OpenResult::kCreated);
  File<ArhRecord> arh;
  File<EmpRecord> emp;
  // Committed before the stream begins, this row is the state that must come back once the stream
  // is abandoned.
  ASSERT_EQ(arh.add({"01", "SUITE", "CUE", "C:\\A\\"}), Status::kOk);
  // Ends the suite's connections to this database, picked out by their application name, but not
  // the one running the query. There is one "t" for each connection ended, so the single "t"
  // expected below means that exactly one was open.
  auto cutOff = [&] {
    return outside(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid() AND application_name = 'tavo'");
  };
  // A registry write (rows changed in place) and an import (a table emptied and filled).
  ASSERT_EQ(arh.stream(), Status::kOk);
  ASSERT_EQ(arh.put({"01", "SUITE", "CUE", "C:\\B\\"}), Status::kOk);
  ASSERT_EQ(cutOff(), std::vector<std::string>{"t"});
  // This is the first work after the cut, so it is where the loss shows. The flush then reports
  // that the whole transaction was abandoned, not just this row.
  EXPECT_EQ(arh.add({"01", "SUITE", "ART", "C:\\B\\"}), Status::kError);
  EXPECT_NE(arh.lastError().find("conexión"), std::string::npos) << arh.lastError();
  EXPECT_EQ(arh.flush(), Status::kError);
  EXPECT_NE(arh.lastError().find("la transacción se abandonó"), std::string::npos)
      << arh.lastError();
  EXPECT_FALSE(arh.lastError().empty());
  ArhRecord back{"01", "SUITE", "CUE", ""};
  ASSERT_EQ(arh.fetch(back), Status::kOk) << "a new connection: " << arh.lastError();
  // The put inside the stream had changed this to C:\\B\\. Finding the first value shows that the
  // change was undone, and the fetch itself shows that a new connection was made.
  EXPECT_EQ(back.ubicacion, "C:\\A\\");

  ASSERT_EQ(emp.stream(), Status::kOk);
  ASSERT_EQ(emp.removeAll(), Status::kOk);
  EmpRecord e;
  for (int i = 0; i < 100; ++i) {
    e.empleado = "E" + std::to_string(i);
    ASSERT_EQ(emp.add(e), Status::kOk);
  }
  // The cut falls halfway, with the emptying and 100 rows already accepted.
  ASSERT_EQ(cutOff(), std::vector<std::string>{"t"});
  for (int i = 100; i < 200; ++i) {
    e.empleado = "E" + std::to_string(i);
    // The status is not looked at here, because the test does not fix which add notices the loss.
    // The flush below must report it at the latest.
    emp.add(e);
  }
  EXPECT_EQ(emp.flush(), Status::kError);
  // The table was empty before the stream, so zero means that none of the first 100 rows stayed.
  // The single row in the other table is the one added at the start; the one refused after the
  // first cut is not there.
  EXPECT_EQ(emp.records(), 0);
  EXPECT_EQ(arh.records(), 1);
  // The record still holds E199 from the loop, and adding it works because the lost stream no
  // longer stands in the way.
  EXPECT_EQ(emp.add(e), Status::kOk) << emp.lastError();
}

}  // namespace
}  // namespace tavo::store
