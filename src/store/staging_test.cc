#include "store/staging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/temp_folder.h"

namespace tavo::store {
namespace {

class StagingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Database::open(path_), Database::OpenResult::kCannotOpen); }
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
  std::string path_ = folder_.at("suite.db");
};

// Both ways of moving in: the engine's own, and record by record through the interface.
enum class Move { kEngine, kByRecord };

Status moveIn(Move how, Connection& connection, StagingTable& staging, bool emptyFirst) {
  return how == Move::kEngine ? connection.moveIn(staging, emptyFirst)
                              : connection.Connection::moveIn(staging, emptyFirst);
}

TEST_F(StagingTest, RecordsMoveInAllOrNoneAndTheScratchFileGoes) {
  for (Move how : {Move::kEngine, Move::kByRecord}) {
    SCOPED_TRACE(how == Move::kEngine ? "engine" : "by record");
    Connection& c = Database::connection();
    ASSERT_EQ(c.clear(layoutOf<BdgRecord>().table()), Status::kOk);
    ASSERT_EQ(c.insert(layoutOf<BdgRecord>().table(), row("01", "Antigua")), Status::kOk);
    {
      StagingTable staging(layoutOf<BdgRecord>().table());
      ASSERT_TRUE(staging.ready()) << staging.lastError();
      EXPECT_EQ(staging.insert(row("03", "Tres")), Status::kOk);
      EXPECT_EQ(staging.insert(row("02", "Dos")), Status::kOk);
      EXPECT_EQ(staging.insert(row("02", "Otra")), Status::kDuplicateKey);
      ASSERT_EQ(staging.finish(), Status::kOk);
      EXPECT_EQ(staging.count(), 2);
      ASSERT_EQ(moveIn(how, c, staging, false), Status::kOk) << c.lastError();
      EXPECT_FALSE(c.inTransaction());
    }
    EXPECT_FALSE(scratchLeft());
    EXPECT_EQ(warehouses(), (std::vector<std::string>{"01 Antigua", "02 Dos", "03 Tres"}));

    // A key the table holds: nothing moves, the emptying included.
    StagingTable clash(layoutOf<BdgRecord>().table());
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

}  // namespace
}  // namespace tavo::store
