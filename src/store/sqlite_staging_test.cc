#include "store/sqlite_staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "store/sqlite_connection.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace tavo::store {
namespace {

// The file engine's staging table: a scratch file beside the database.
class SqliteStagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::testsOnServer()) GTEST_SKIP() << "a database file's own staging";
    ASSERT_NE(Database::open(path_), Database::OpenResult::kCannotOpen);
  }
  void TearDown() override { Database::close(); }

  static Row row(const std::string& bodega, const std::string& nombre) {
    Row r;
    layoutOf<BdgRecord>().toRow({bodega, nombre}, r);
    return r;
  }
  static std::vector<std::string> warehouses() {
    std::vector<std::string> names;
    File<BdgRecord> bdg;
    BdgRecord r;
    bdg.set(r);
    while (bdg.next(r)) names.push_back(r.bodega + " " + r.nombre);
    return names;
  }
  bool scratchLeft() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename().string().find("staging") != std::string::npos) return true;
    }
    return false;
  }

  test::TempFolder folder_;
  test::TestDatabase database_{folder_};
  std::string path_ = database_.location();
};

// Both ways of moving in: the engine's own, and record by record through the interface.
enum class Move { kEngine, kByRecord };

Status moveIn(Move how, Connection& connection, SqliteStagingTable& staging, bool emptyFirst) {
  return how == Move::kEngine
             ? dynamic_cast<sqlite::SqliteConnection&>(connection).moveIn(staging, emptyFirst)
             : moveRecordByRecord(connection, staging, emptyFirst);
}

TEST_F(SqliteStagingTest, RecordsMoveInAllOrNoneAndTheScratchFileGoes) {
  for (Move how : {Move::kEngine, Move::kByRecord}) {
    SCOPED_TRACE(how == Move::kEngine ? "engine" : "by record");
    Connection& c = Database::connection();
    ASSERT_EQ(c.clear(layoutOf<BdgRecord>().table()), Status::kOk);
    ASSERT_EQ(c.insert(layoutOf<BdgRecord>().table(), row("01", "Antigua")), Status::kOk);
    {
      SqliteStagingTable staging(layoutOf<BdgRecord>().table());
      ASSERT_TRUE(staging.ready()) << staging.lastError();
      EXPECT_EQ(staging.insert(row("03", "Tres")), Status::kOk);
      EXPECT_EQ(staging.insert(row("02", "Dos")), Status::kOk);
      EXPECT_EQ(staging.insert(row("02", "Otra")), Status::kDuplicateKey);
      // The scratch file is written without a journal.
      EXPECT_FALSE(std::filesystem::exists(staging.path() + "-journal"));
      ASSERT_EQ(staging.finish(), Status::kOk);
      EXPECT_EQ(staging.count(), 2);
      ASSERT_EQ(moveIn(how, c, staging, false), Status::kOk) << c.lastError();
      EXPECT_FALSE(c.inTransaction());
      // The engine's move removes the file at once, the object still there.
      EXPECT_EQ(std::filesystem::exists(staging.path()), how == Move::kByRecord);
    }
    EXPECT_FALSE(scratchLeft());
    EXPECT_EQ(warehouses(), (std::vector<std::string>{"01 Antigua", "02 Dos", "03 Tres"}));

    // A key the table holds: nothing moves, the emptying included.
    SqliteStagingTable clash(layoutOf<BdgRecord>().table());
    ASSERT_EQ(clash.insert(row("04", "Cuatro")), Status::kOk);
    ASSERT_EQ(clash.insert(row("01", "Nueva")), Status::kOk);
    ASSERT_EQ(clash.finish(), Status::kOk);
    EXPECT_EQ(moveIn(how, c, clash, false), Status::kDuplicateKey);
    EXPECT_EQ(warehouses(), (std::vector<std::string>{"01 Antigua", "02 Dos", "03 Tres"}));
    // Emptied first, the same records go in alone.
    ASSERT_EQ(moveIn(how, c, clash, true), Status::kOk) << c.lastError();
    EXPECT_EQ(warehouses(), (std::vector<std::string>{"01 Nueva", "04 Cuatro"}));
  }
}

// What a killed import left beside the database (its scratch file, whole or torn, and journal, a
// journal alone) goes when the next staging table is made; the files of live ones stay, filling or
// finished, in this very process (whose locks a careless try would take away), and so do names
// that only look alike.
TEST_F(SqliteStagingTest, StaleScratchFilesGoAndLiveOnesStay) {
  namespace fs = std::filesystem;
  const TableDef& table = layoutOf<BdgRecord>().table();
  std::string prefix;
  {
    SqliteStagingTable killed(table);
    ASSERT_TRUE(killed.ready());
    ASSERT_EQ(killed.insert(row("01", "VIEJA")), Status::kOk);
    ASSERT_EQ(killed.finish(), Status::kOk);
    prefix = killed.path().substr(0, killed.path().find_last_of('-') + 1);
    fs::copy_file(killed.path(), prefix + "123");
    // Killed in its first write: a piece of its first page, or not even the header.
    std::ifstream whole(killed.path(), std::ios::binary);
    std::string start(4096, '\0');
    whole.read(start.data(), static_cast<std::streamsize>(start.size()));
    std::ofstream(prefix + "789", std::ios::binary) << start;
    std::ofstream(prefix + "790", std::ios::binary) << std::string(12288, '\0');
  }
  for (const char* rest : {"123-journal", "456-journal", "12x", "-journal"}) {
    std::ofstream(prefix + rest) << "not ours to keep";
  }

  SqliteStagingTable filling(table);
  ASSERT_EQ(filling.insert(row("02", "LLENANDO")), Status::kOk);
  SqliteStagingTable finished(table);
  ASSERT_EQ(finished.insert(row("03", "TERMINADA")), Status::kOk);
  ASSERT_EQ(finished.finish(), Status::kOk);

  SqliteStagingTable next(table);
  ASSERT_TRUE(next.ready());
  for (const char* stale : {"123", "123-journal", "456-journal", "789", "790"}) {
    EXPECT_FALSE(fs::exists(prefix + stale)) << stale;
  }
  for (const char* kept : {"12x", "-journal"}) EXPECT_TRUE(fs::exists(prefix + kept)) << kept;
  EXPECT_TRUE(fs::exists(filling.path()));
  EXPECT_TRUE(fs::exists(finished.path()));
  EXPECT_EQ(finished.count(), 1);
  ASSERT_EQ(filling.finish(), Status::kOk);
  EXPECT_EQ(filling.count(), 1);
  ASSERT_EQ(finished.moveIn(), Status::kOk) << finished.lastError();
  EXPECT_EQ(warehouses(), (std::vector<std::string>{"03 TERMINADA"}));
}

}  // namespace
}  // namespace tavo::store
