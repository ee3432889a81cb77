/*
 * Exercises the life of the suite database through the static Database interface: creation with a
 * seed, reopening, refusal of files and places that do not serve, and reconnection of a live
 * thread. Most tests open a path in a temporary folder, then compare the result code, the exact
 * Spanish message and the folder's contents. What was written is also read by SQL from outside the
 * store, so that the store does not vouch for itself. The tests tied to the embedded engine's file
 * skip themselves on a server; the thread test runs on both.
 */
#include "store/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/outside_sql.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace tavo::store {
namespace {

// Every row of a one-column query, as an outside tool reads it.
std::set<std::string> outsideColumn(const std::string& path, const std::string& sql) {
  // The set drops order and repeats: callers need no ORDER BY, but two equal rows look like one.
  std::vector<std::string> rows = test::outsideRows(path, sql);
  return {rows.begin(), rows.end()};
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The open database is state of the whole process, so each test must leave it closed for the next
// one.
class DatabaseTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the database is closed while its folder still
  // exists, even after a failed ASSERT.
  void TearDown() override { Database::close(); }

  test::TempFolder folder_;
  // Initialized from folder_, which must therefore stay declared before it.
  std::string path_ = folder_.at("suite.db");
};

TEST_F(DatabaseTest, AMissingFileIsCreatedWithTheSchemaAndSeededOnce) {
  if (test::testsOnServer())
    GTEST_SKIP() << "the embedded engine's file; postgres_test.cc has the server's";
  int seeds = 0;
  // The seed runs inside open, before isOpen is checked below, yet a File made here must already
  // reach the new database.
  auto seed = [&](Connection& connection) {
    ++seeds;
    EXPECT_TRUE(connection.inTransaction());
    File<BdgRecord> bdg;  // a seed may work through files
    EXPECT_EQ(bdg.add({"01", "Principal"}), Status::kOk) << bdg.lastError();
  };
  ASSERT_EQ(Database::open(path_, seed), Database::OpenResult::kCreated)
      << Database::lastOpenError();
  EXPECT_EQ(seeds, 1);
  EXPECT_TRUE(Database::isOpen());
  EXPECT_EQ(Database::path(), path_);
  // Only the key is filled in; fetch has to bring the name that the seed wrote.
  BdgRecord bodega{"01", ""};
  EXPECT_EQ(File<BdgRecord>().fetch(bodega), Status::kOk);
  EXPECT_EQ(bodega.nombre, "Principal");

  // The expected set is the schema's own list plus suite_schema, so a missing table and an
  // unexpected one both fail.
  std::set<std::string> tables = {"suite_schema"};
  for (const TableDef* table : suiteTables()) tables.insert(table->name);
  EXPECT_EQ(outsideColumn(path_, "SELECT name FROM sqlite_master WHERE type = 'table'"), tables);
  EXPECT_EQ(outsideColumn(path_, "SELECT sql FROM sqlite_master WHERE name = 'arh_arhllave'"),
            std::set<std::string>{
                "CREATE UNIQUE INDEX \"arh_arhllave\" ON \"arh\" (\"compania\", \"aplicacion\", "
                "\"archivo\")"});
  EXPECT_EQ(outsideColumn(path_, "SELECT name || ' ' || version FROM suite_schema"),
            std::set<std::string>{"tavo-suite 1"});
  // WAL mode is stored in the database file, which is why an outside connection sees it.
  EXPECT_EQ(outsideColumn(path_, "PRAGMA journal_mode"), std::set<std::string>{"wal"});
  // The database is still open, so suite.db-wal and suite.db-shm may stand beside it: rfind at
  // position 0 accepts any name that begins with suite.db. A name containing .new is refused even
  // with that beginning.
  for (const std::string& name : filesIn(folder_.path())) {
    EXPECT_EQ(name.rfind("suite.db", 0), 0u) << "left behind: " << name;
    EXPECT_EQ(name.find(".new"), std::string::npos) << "left behind: " << name;
  }

  Database::close();
  EXPECT_FALSE(Database::isOpen());
  // The file exists now, so the same seed must be passed over: the counter stays at 1 and the
  // table at one record.
  ASSERT_EQ(Database::open(path_, seed), Database::OpenResult::kOpened);
  EXPECT_EQ(seeds, 1);
  EXPECT_EQ(File<BdgRecord>().records(), 1);
}

TEST_F(DatabaseTest, ASeedThatFailsLeavesNoFile) {
  if (test::testsOnServer())
    GTEST_SKIP() << "the embedded engine's file; postgres_test.cc has the server's";
  auto throwing = [](Connection&) {
    File<BdgRecord>().add({"01", ""});
    throw std::runtime_error("sin datos de muestra");
  };
  // This seed returns normally after giving up its work, so open must notice the failure without
  // an exception to catch.
  auto abandoning = [](Connection&) {
    File<BdgRecord> bdg;
    bdg.stream();
    bdg.add({"01", ""});
    bdg.abandon();
  };
  // The first element fixes the list's type as std::function, and the braced second one converts
  // to it; two bare lambdas would have different types and the list could not be deduced.
  for (const auto& seed : {std::function<void(Connection&)>(throwing), {abandoning}}) {
    EXPECT_EQ(Database::open(path_, seed), Database::OpenResult::kCannotOpen);
    EXPECT_FALSE(Database::isOpen());
    EXPECT_TRUE(filesIn(folder_.path()).empty());
    EXPECT_EQ(
        Database::lastOpenError().rfind("no se pudo crear la base de datos '" + path_ + "'", 0), 0u)
        << Database::lastOpenError();
  }
  // Reads the message of the abandoning seed, the last one the loop ran; swapping the two seeds
  // would change what is checked here.
  EXPECT_NE(Database::lastOpenError().find("datos iniciales"), std::string::npos);

  // The loop's last open replaced the throwing seed's message, so that seed runs again to show
  // that the exception's text reaches the user.
  Database::open(path_, throwing);
  EXPECT_NE(Database::lastOpenError().find("sin datos de muestra"), std::string::npos)
      << Database::lastOpenError();
}

// One file that open must refuse: make puts it at the path, and message is the expected error with
// '%' where the path goes.
struct Refusal {
  const char* name;
  std::function<void(const test::TempFolder&, const std::string&)> make;
  Database::OpenResult result;
  std::string message;  // after "... '<path>' "
};

TEST_F(DatabaseTest, AFileThatIsNotASuiteDatabaseOfThisVersionIsRefusedUntouched) {
  if (test::testsOnServer())
    GTEST_SKIP() << "the embedded engine's file; postgres_test.cc has the server's";
  // The closures keep only the pointer, which is enough because every caller passes a string
  // literal.
  auto write = [](const char* bytes) {
    return [bytes](const test::TempFolder& folder, const std::string&) {
      folder.write("suite.db", bytes);
    };
  };
  auto sql = [](const char* statements) {
    return [statements](const test::TempFolder&, const std::string& path) {
      // A failed ASSERT leaves only this lambda, not the test; the case then goes on and fails on
      // its result too.
      ASSERT_TRUE(test::outsideExec(path, statements));
    };
  };
  // SQLite takes a file of zero bytes for a database without tables, so the empty file is refused
  // for its missing suite_schema, while the text file is refused as no SQLite file.
  const Refusal refusals[] = {
      {"text", write("ARH,C1,CON,CUE\r\n"), Database::OpenResult::kCannotOpen,
       "el archivo '%' no es una base de datos SQLite"},
      {"foreign", sql("CREATE TABLE clientes (nombre TEXT)"), Database::OpenResult::kForeignSchema,
       "la base de datos '%' no es de la suite (falta la tabla suite_schema)"},
      {"empty file", write(""), Database::OpenResult::kForeignSchema,
       "la base de datos '%' no es de la suite (falta la tabla suite_schema)"},
      {"other suite",
       sql("CREATE TABLE suite_schema (name TEXT, version INTEGER);"
           "INSERT INTO suite_schema VALUES ('otra-suite', 1)"),
       Database::OpenResult::kForeignSchema,
       "la base de datos '%' no es de la suite (suite_schema la declara de 'otra-suite')"},
      {"other columns", sql("CREATE TABLE suite_schema (nombre TEXT)"),
       Database::OpenResult::kForeignSchema,
       "la base de datos '%' no es de la suite (la tabla suite_schema no tiene las columnas name "
       "y version)"},
      {"other version",
       sql("CREATE TABLE suite_schema (name TEXT, version INTEGER);"
           "INSERT INTO suite_schema VALUES ('tavo-suite', 2)"),
       Database::OpenResult::kForeignSchema,
       "la base de datos '%' tiene la versión 2 del esquema de la suite, y este programa usa la "
       "versión 1"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Clears the previous case's file, so that the SQL cases do not run on top of it.
    std::filesystem::remove(path_);
    refusal.make(folder_, path_);
    std::string before = folder_.read("suite.db");
    bool seeded = false;
    EXPECT_EQ(Database::open(path_, [&](Connection&) { seeded = true; }), refusal.result);
    EXPECT_FALSE(seeded);
    EXPECT_FALSE(Database::isOpen());
    std::string message = refusal.message;
    message.replace(message.find('%'), 1, path_);
    EXPECT_EQ(Database::lastOpenError(), message);
    EXPECT_EQ(folder_.read("suite.db"), before);
    // Also catches a journal or a WAL file that the check of the schema might have left beside the
    // database.
    EXPECT_EQ(filesIn(folder_.path()), std::set<std::string>{"suite.db"});
  }
}

TEST_F(DatabaseTest, APlaceItMayNotWriteIsRefusedUntouchedWithoutJournals) {
  if (test::testsOnServer()) GTEST_SKIP() << "the embedded engine's file";
  namespace fs = std::filesystem;
  // A suite database to make read-only, and another file of the folder to make it a folder.
  std::string good = folder_.at("made/suite.db");
  // The folder has to exist first: open refuses a missing one, as the first case below shows.
  folder_.makeFolder("made");
  ASSERT_EQ(Database::open(good), Database::OpenResult::kCreated);
  Database::close();
  const std::string before = folder_.read("made/suite.db");
  // Modes 0440 for the file and 0550 for the folder. The folder keeps its execute bits because
  // without them the file inside could not be reached at all.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
  const fs::perms folderReadOnly = readOnly | fs::perms::owner_exec | fs::perms::group_exec;
  // The order matters for the last two cases: the file goes from 0440 back to 0640 before the
  // folder loses its write bit, so that the folder alone is the reason for the last refusal.
  struct Case {
    std::string path;
    std::function<void()> make, undo;
    std::string message;  // '%' stands for the path, '@' for its folder
  } cases[] = {
      {folder_.at("no-such-folder/suite.db"), [] {}, [] {},
       "la carpeta '@' de la base de datos no existe"},
      {folder_.at("made"), [] {}, [] {}, "la base de datos '%' es una carpeta"},
      {good, [&] { fs::permissions(good, readOnly); },
       [&] { fs::permissions(good, fs::perms::owner_write, fs::perm_options::add); },
       "la base de datos '%' es de solo lectura: la suite no podría guardar nada en ella"},
      {good, [&] { fs::permissions(folder_.at("made"), folderReadOnly); },
       [&] { fs::permissions(folder_.at("made"), fs::perms::owner_write, fs::perm_options::add); },
       "la carpeta '@' de la base de datos es de solo lectura: la suite escribe allí la base de "
       "datos y su registro de cambios"},
  };
  for (auto& c : cases) {
    c.make();
    EXPECT_EQ(Database::open(c.path), Database::OpenResult::kCannotOpen) << c.path;
    std::string message = c.message;
    // A message may hold either mark or neither, so each is looked for before it is replaced.
    if (auto at = message.find('%'); at != std::string::npos) message.replace(at, 1, c.path);
    if (auto at = message.find('@'); at != std::string::npos) {
      message.replace(at, 1, fs::path(c.path).parent_path().string());
    }
    EXPECT_EQ(Database::lastOpenError(), message);
    // Gives the write permission back whatever the checks found, since EXPECT does not leave the
    // loop.
    c.undo();
    EXPECT_EQ(filesIn(folder_.at("made")), std::set<std::string>{"suite.db"}) << c.path;
    EXPECT_EQ(folder_.read("made/suite.db"), before);
  }
}

// A thread that lives through a close and a new open works on the new database afterwards.
TEST_F(DatabaseTest, ThreadsReconnectAfterTheDatabaseIsOpenedAgain) {
  test::TestDatabase firstDatabase(folder_, "first.db");
  test::TestDatabase secondDatabase(folder_, "second.db");
  const std::string& first = firstDatabase.location();
  const std::string& second = secondDatabase.location();
  ASSERT_EQ(Database::open(first), Database::OpenResult::kCreated);

  // Two promises make the threads take turns: the worker writes 01, the main thread changes
  // databases, the worker writes 02. Neither thread is using the store while open or close runs.
  std::promise<void> reopened;
  std::promise<void> wroteFirst;
  std::thread worker([&] {
    EXPECT_EQ(File<BdgRecord>().add({"01", ""}), Status::kOk);
    wroteFirst.set_value();
    reopened.get_future().wait();
    // The worker's connection still belongs to the first database; asking for one again must
    // replace it.
    EXPECT_EQ(File<BdgRecord>().add({"02", ""}), Status::kOk);
  });
  wroteFirst.get_future().wait();
  EXPECT_EQ(File<BdgRecord>().add({"10", ""}), Status::kOk);
  Database::close();
  ASSERT_EQ(Database::open(second), Database::OpenResult::kCreated);
  reopened.set_value();
  worker.join();
  EXPECT_EQ(File<BdgRecord>().add({"20", ""}), Status::kOk);
  Database::close();

  // Each database holds one record from each thread, so a connection left on the old database
  // would show as 02 in the first list.
  EXPECT_EQ(test::outsideRows(first, "SELECT bodega FROM bdg ORDER BY bodega"),
            (std::vector<std::string>{"01", "10"}));
  EXPECT_EQ(test::outsideRows(second, "SELECT bodega FROM bdg ORDER BY bodega"),
            (std::vector<std::string>{"02", "20"}));
}

}  // namespace
}  // namespace tavo::store
