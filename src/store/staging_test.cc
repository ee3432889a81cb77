#include "store/staging.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace tavo::store {
namespace {

// The staging table of the engine the tests run on, as the import uses it.
class StagingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Database::open(path_), Database::OpenResult::kCannotOpen); }
  void TearDown() override { Database::close(); }

  static Row row(const std::string& bodega, const std::string& nombre) {
    Row r;
    layoutOf<BdgRecord>().toRow({bodega, nombre}, r);
    return r;
  }
  // The statuses of adding the rows to the staging table, all in one call.
  static std::vector<Status> add(StagingTable& staging, const std::vector<Row>& rows) {
    std::vector<const Row*> pointers;
    for (const Row& r : rows) pointers.push_back(&r);
    std::vector<Status> statuses;
    staging.insert(pointers, statuses);
    return statuses;
  }
  // The warehouses, read on a thread of their own: through a connection other than this thread's.
  static std::vector<std::string> warehouses() {
    std::vector<std::string> names;
    std::thread reader([&names] {
      File<BdgRecord> bdg;
      BdgRecord r;
      bdg.set(r);
      while (bdg.next(r)) names.push_back(r.bodega + " " + r.nombre);
    });
    reader.join();
    return names;
  }

  test::TempFolder folder_;
  test::TestDatabase database_{folder_};
  std::string path_ = database_.location();
};

const TableDef& bdgTable() {
  return layoutOf<BdgRecord>().table();
}

TEST_F(StagingTest, RecordsAddedManyAtOnceTellEachRefusal) {
  // Enough records for groups of several at a statement; repeated codes fall inside them, one of
  // a record of its own group, one of an earlier group's.
  const auto& layout = layoutOf<EmpRecord>();
  std::vector<Row> rows(100);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EmpRecord e;
    e.empleado = "E" + std::to_string(i);
    e.apellido = "PRIMERO";
    if (i == 7 || i == 70) {
      e.empleado = i == 7 ? "E3" : "E20";
      e.apellido = "REPETIDO";
    }
    layout.toRow(e, rows[i]);
  }
  auto staging = StagingTable::make(layout.table(), {.emptyFirst = true});
  ASSERT_TRUE(staging->ready()) << staging->lastError();
  std::vector<Status> statuses = add(*staging, rows);
  ASSERT_EQ(statuses.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(statuses[i], i == 7 || i == 70 ? Status::kDuplicateKey : Status::kOk) << i;
  }
  ASSERT_EQ(staging->finish(), Status::kOk);
  ASSERT_EQ(staging->moveIn(), Status::kOk) << staging->lastError();
  File<EmpRecord> emp;
  EXPECT_EQ(emp.records(), 98);
  EmpRecord e;
  e.empleado = "E20";
  ASSERT_EQ(emp.fetch(e), Status::kOk);
  EXPECT_EQ(e.apellido, "PRIMERO");
}

// Records added a batch at a time, each batch gone before the next comes, store every field as
// given: a field the same in every record (a text too long to sit inside its string), fields
// that come and go (a text and an empty one, a date and none, numbers), whatever the records
// before held.
TEST_F(StagingTest, RecordsAddedManyAtOnceKeepEveryField) {
  const auto& layout = layoutOf<EmpRecord>();
  auto record = [](int i) {
    EmpRecord e;
    e.empleado = "E" + std::to_string(1000 + i);
    e.apellido = "UN APELLIDO QUE TODOS LLEVAN";
    e.nombre = i % 3 == 0 ? "" : "NOMBRE " + std::string(static_cast<std::size_t>(20 + i % 5), 'X');
    e.porc_rfte = i % 3 == 0 ? 12.5 : 0;
    e.nro_hijos = static_cast<std::int16_t>(i % 7);
    if (i % 5 < 2) e.f_retiro = *Date::fromDayMonthYear(1 + i % 28, 3, 2020);
    return e;
  };
  constexpr int kBatches = 3, kBatch = 70;
  auto staging = StagingTable::make(layout.table(), {.emptyFirst = true});
  ASSERT_TRUE(staging->ready()) << staging->lastError();
  for (int b = 0; b < kBatches; ++b) {
    std::vector<Row> rows(kBatch);
    for (int i = 0; i < kBatch; ++i)
      layout.toRow(record(b * kBatch + i), rows[static_cast<std::size_t>(i)]);
    ASSERT_EQ(add(*staging, rows), std::vector<Status>(kBatch, Status::kOk));
  }
  ASSERT_EQ(staging->finish(), Status::kOk);
  ASSERT_EQ(staging->moveIn(), Status::kOk) << staging->lastError();

  File<EmpRecord> emp;
  EmpRecord stored;
  emp.set(stored);
  Row expected, got;
  int i = 0;
  for (; emp.next(stored); ++i) {
    layout.toRow(record(i), expected);
    layout.toRow(stored, got);
    EXPECT_EQ(got, expected) << stored.empleado;
  }
  EXPECT_EQ(i, kBatches * kBatch);
}

// While a staging table fills, with the emptying, other writers write and readers see the table
// as it was; the move puts in all its records, or none when the table holds one of their keys.
TEST_F(StagingTest, OthersWriteAndReadWhileItFillsAndTheMoveIsAllOrNone) {
  ASSERT_EQ(Database::connection().insert(bdgTable(), row("01", "Antigua")), Status::kOk);
  {
    auto staging = StagingTable::make(bdgTable(), {.emptyFirst = true});
    ASSERT_TRUE(staging->ready()) << staging->lastError();
    EXPECT_EQ(add(*staging, {row("03", "Tres"), row("02", "Dos")}),
              (std::vector<Status>{Status::kOk, Status::kOk}));
    Status written = Status::kError;
    std::thread writer([&written] {
      File<ArhRecord> arh;
      written = arh.stream();
      if (written == Status::kOk) written = arh.add({"01", "SUITE", "CUE", "C:\\A\\"});
      if (written == Status::kOk) written = arh.flush();
    });
    writer.join();
    EXPECT_EQ(written, Status::kOk) << "a writer does not wait for the filling";
    EXPECT_EQ(warehouses(), std::vector<std::string>{"01 Antigua"});
    ASSERT_EQ(staging->finish(), Status::kOk);
    ASSERT_EQ(staging->moveIn(), Status::kOk) << staging->lastError();
  }
  EXPECT_EQ(warehouses(), (std::vector<std::string>{"02 Dos", "03 Tres"}));
  EXPECT_EQ(File<ArhRecord>().records(), 1);

  auto clash = StagingTable::make(bdgTable(), {});
  EXPECT_EQ(add(*clash, {row("04", "Cuatro"), row("02", "Nueva")}),
            (std::vector<Status>{Status::kOk, Status::kOk}));
  ASSERT_EQ(clash->finish(), Status::kOk);
  EXPECT_NE(clash->moveIn(), Status::kOk);
  EXPECT_FALSE(clash->lastError().empty());
  EXPECT_EQ(warehouses(), (std::vector<std::string>{"02 Dos", "03 Tres"}));
}

// A check-only staging table tells the repeats as the import would and leaves the table alone,
// its rows included when it would have emptied it.
TEST_F(StagingTest, ACheckOnlyStagingTellsRepeatsAndTouchesNothing) {
  ASSERT_EQ(Database::connection().insert(bdgTable(), row("01", "Antigua")), Status::kOk);
  for (bool emptyFirst : {true, false}) {
    SCOPED_TRACE(emptyFirst ? "emptied first" : "added to");
    {
      auto staging = StagingTable::make(bdgTable(), {.emptyFirst = emptyFirst, .checkOnly = true});
      ASSERT_TRUE(staging->ready()) << staging->lastError();
      EXPECT_EQ(add(*staging, {row("02", "Dos"), row("01", "Nueva"), row("02", "Otra")}),
                (std::vector<Status>{Status::kOk, Status::kOk, Status::kDuplicateKey}));
      EXPECT_EQ(staging->finish(), Status::kOk) << staging->lastError();
      EXPECT_EQ(warehouses(), std::vector<std::string>{"01 Antigua"});
    }
    EXPECT_EQ(warehouses(), std::vector<std::string>{"01 Antigua"});
  }
}

}  // namespace
}  // namespace tavo::store
