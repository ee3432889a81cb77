#include "store/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "store/records.h"
#include "tests/support/outside_sql.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

namespace tavo::store {
namespace {

Date day(int d, int m, int y) {
  return *Date::fromDayMonthYear(d, m, y);
}

// The first row of a query, as an outside tool sees the file.
std::string outsideQuery(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows = test::outsideRows(path, sql);
  return rows.empty() ? "no row" : rows.front();
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Database::open(path_), Database::OpenResult::kCreated); }
  void TearDown() override { Database::close(); }

  // Counted on another thread, so on another connection: what other windows see.
  template <class R>
  long long recordsSeenElsewhere() {
    long long n = 0;
    std::thread([&] { n = File<R>().records(); }).join();
    return n;
  }

  test::TempFolder folder_;
  test::TestDatabase database_{folder_};
  std::string path_ = database_.location();
};

template <class R>
Row normalized(const R& record) {
  Row row;
  layoutOf<R>().toRow(record, row);
  return row;
}

TEST_F(FileTest, RecordsComeBackAsTheirColumnsKeepThem) {
  std::string longName;
  for (int i = 0; i < 170; ++i) longName += "ñ";

  EmpRecord emp;
  emp.empleado = "A12   ";
  emp.apellido = longName;
  emp.nombre = "Ana  ";
  emp.f_ingreso = day(5, 3, 1998);
  emp.p_cargo = -3;
  emp.nro_hijos = 32767;
  emp.porc_rfte = 12.5;
  emp.ind_ult_salar = "1";
  emp.var_tra_10 = 1234.56;
  File<EmpRecord> emps;
  ASSERT_EQ(emps.add(emp), Status::kOk) << emps.lastError();

  EmpRecord back;
  back.empleado = "A12";
  back.f_retiro = day(1, 1, 2000);  // a stale value the fetch must clear
  back.sexo = "M";
  ASSERT_EQ(emps.fetch(back), Status::kOk);
  EXPECT_EQ(back.empleado, "A12");
  EXPECT_EQ(back.apellido, longName.substr(0, 320)) << "160 characters of two bytes each";
  EXPECT_EQ(back.nombre, "Ana");
  EXPECT_EQ(back.f_ingreso, day(5, 3, 1998));
  EXPECT_TRUE(back.f_retiro.empty());
  EXPECT_EQ(back.sexo, "");
  EXPECT_EQ(back.p_cargo, -3);
  EXPECT_EQ(back.nro_hijos, 32767);
  EXPECT_EQ(back.porc_rfte, 12.5);
  EXPECT_EQ(back.var_tra_10, 1234.56);
  EXPECT_EQ(normalized(back), normalized(emp));

  // What an outside SQL tool reads.
  if (test::testsOnServer()) {
    EXPECT_EQ(
        outsideQuery(path_,
                     "SELECT empleado, nombre, length(apellido), pg_typeof(f_ingreso), "
                     "f_ingreso, f_retiro, pg_typeof(p_cargo), p_cargo, pg_typeof(porc_rfte), "
                     "porc_rfte, ind_ult_salar FROM emp"),
        "A12|Ana|160|text|1998-03-05|NULL|bigint|-3|double precision|12.5|1");
  } else {
    EXPECT_EQ(outsideQuery(path_,
                           "SELECT empleado, nombre, length(apellido), typeof(f_ingreso), "
                           "f_ingreso, typeof(f_retiro), typeof(p_cargo), p_cargo, "
                           "typeof(porc_rfte), porc_rfte, ind_ult_salar FROM emp"),
              "A12|Ana|160|text|1998-03-05|null|integer|-3|real|12.5|1");
  }

  CaiRecord cai;
  cai.compania = "C1";
  cai.bodega = "01";
  cai.ano = "2001";
  cai.periodo = " 1";  // a leading blank is part of the value
  cai.descripcion = "1 del Ano 2001 y mucho más";
  cai.fch_inicial = day(1, 1, 2001);
  cai.fch_final = day(31, 1, 2001);
  File<CaiRecord> cais;
  ASSERT_EQ(cais.add(cai), Status::kOk) << cais.lastError();
  CaiRecord caiBack;
  caiBack.compania = "C1";
  caiBack.bodega = "01";
  caiBack.ano = "2001";
  caiBack.periodo = " 1";
  ASSERT_EQ(cais.fetch(caiBack), Status::kOk);
  EXPECT_EQ(caiBack.descripcion, "1 del Ano 2001") << "cut to 15, then the trailing blank goes";
  EXPECT_EQ(outsideQuery(path_, "SELECT '[' || periodo || ']', '[' || descripcion || ']' FROM cai"),
            "[ 1]|[1 del Ano 2001]");

  GcssRecord counter;
  counter.compania = "C1";
  counter.concepto = "MCH";
  counter.consecutivo = 9'000'000'123LL;
  counter.fch_actualiza = day(29, 2, 2024);
  File<GcssRecord> counters;
  ASSERT_EQ(counters.add(counter), Status::kOk);
  GcssRecord counterBack;
  counterBack.compania = "C1";
  counterBack.concepto = "MCH";
  ASSERT_EQ(counters.fetch(counterBack), Status::kOk);
  EXPECT_EQ(counterBack.consecutivo, 9'000'000'123LL);
  EXPECT_EQ(counterBack.fch_actualiza, day(29, 2, 2024));

  CatRecord cat;
  cat.impuesto = -7;
  cat.ano = "2001";
  cat.periodo = "01";
  cat.fch_pago = day(31, 12, 9999);
  File<CatRecord> cats;
  ASSERT_EQ(cats.add(cat), Status::kOk);
  CatRecord catBack;
  catBack.impuesto = -7;
  catBack.ano = "2001";
  catBack.periodo = "01";
  ASSERT_EQ(cats.fetch(catBack), Status::kOk);
  EXPECT_EQ(normalized(catBack), normalized(cat));
}

TEST_F(FileTest, ASecondRecordWithTheSameKeyIsRefused) {
  File<ArhRecord> arh;
  ArhRecord first{"C1", "CON", "CUENT", "C:\\DAT\\"};
  ASSERT_EQ(arh.add(first), Status::kOk);
  // Equal once cut to width and without trailing blanks: the same key.
  ArhRecord again{"C1   ", "CON", "CUENTAS1", "D:\\OTRO\\"};
  EXPECT_EQ(arh.add(again), Status::kDuplicateKey);
  EXPECT_NE(arh.lastError().find("UNIQUE"), std::string::npos) << arh.lastError();

  ArhRecord back{"C1", "CON", "CUENT", ""};
  ASSERT_EQ(arh.fetch(back), Status::kOk);
  EXPECT_EQ(back.ubicacion, "C:\\DAT\\");
  EXPECT_EQ(arh.records(), 1);
}

using MchKey = std::tuple<std::string, std::string, std::string, int>;

MchRecord movement(const std::string& company, const std::string& year, const std::string& period,
                   int line) {
  MchRecord m;
  m.compania = company;
  m.ano = year;
  m.periodo = period;
  m.tipo_cpb = "CD";
  m.comprobante = "1";
  m.linea = line;
  m.consecutivo = "CD-0001" + std::to_string(10000000 + line);
  return m;
}

MchKey keyOf(const MchRecord& m) {
  return {m.compania, m.ano, m.periodo, m.linea};
}

// Reads from the first record of `company` while the records are that company's, as the scans
// over one company's records do; the record that ended the reading is left in `stopper`.
std::vector<MchKey> readCompany(File<MchRecord>& file, const std::string& company,
                                MchRecord& stopper) {
  MchRecord from;
  from.compania = company;
  file.set(from);
  std::vector<MchKey> keys;
  while (file.next(stopper) && stopper.compania == company) keys.push_back(keyOf(stopper));
  return keys;
}

TEST_F(FileTest, ReadingFromAPositionFollowsTheKeyAndStopsWhereTheCallerStops) {
  // More records than a cursor reads at a time, added out of order, in three companies.
  std::vector<MchRecord> all;
  for (int line = 1; line <= 75; ++line) {
    all.push_back(movement("C1", "2024", "02", line));
    all.push_back(movement("C1", "2023", "12", line));
    all.push_back(movement("C2", "2024", "01", line));
    if (line <= 3) all.push_back(movement("C0", "2024", "01", line));
  }
  std::reverse(all.begin(), all.begin() + static_cast<long>(all.size() / 2));
  File<MchRecord> writer;
  ASSERT_EQ(writer.stream(), Status::kOk);
  for (const MchRecord& m : all) ASSERT_EQ(writer.add(m), Status::kOk) << writer.lastError();
  ASSERT_EQ(writer.flush(), Status::kOk);

  std::vector<MchKey> expected;
  for (const MchRecord& m : all) {
    if (m.compania == "C1") expected.push_back(keyOf(m));
  }
  std::sort(expected.begin(), expected.end());

  File<MchRecord> c1;
  File<MchRecord> c2;
  MchRecord stopper;
  MchRecord c2Stopper;
  // Two positions on one table alive at once, read in turns.
  MchRecord from;
  from.compania = "C1";
  c1.set(from);
  from.compania = "C2";
  c2.set(from);
  std::vector<MchKey> keys;
  std::vector<MchKey> c2Keys;
  bool c1Going = true;
  bool c2Going = true;
  while (c1Going || c2Going) {
    if (c1Going && (c1Going = c1.next(stopper) && stopper.compania == "C1")) {
      keys.push_back(keyOf(stopper));
    }
    if (c2Going && (c2Going = c2.next(c2Stopper))) c2Keys.push_back(keyOf(c2Stopper));
  }
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(keyOf(stopper), MchKey("C2", "2024", "01", 1)) << "the first record after C1";
  EXPECT_EQ(stopper.consecutivo.substr(7, 8), "10000001");
  EXPECT_EQ(c2Keys.size(), 75u);
  EXPECT_FALSE(c2.next(c2Stopper)) << "the end stays the end";

  EXPECT_EQ(readCompany(c1, "C0", stopper).size(), 3u);
  EXPECT_EQ(stopper.compania, "C1");
  EXPECT_TRUE(readCompany(c1, "C3", stopper).empty());
  EXPECT_TRUE(readCompany(c1, "B", stopper).empty()) << "positioned before C0, stops there";
  EXPECT_EQ(stopper.compania, "C0");
}

TEST_F(FileTest, AReaderThatStoppedEarlyStillSeesWhatOthersWrite) {
  File<ArhRecord> arh;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(arh.add({"C1", "CON", "F" + std::to_string(100 + i), ""}), Status::kOk);
  }
  File<ArhRecord> reader;
  reader.set({"C1", "", "", ""});
  ArhRecord r;
  ASSERT_TRUE(reader.next(r));  // and keeps its position

  Status added = Status::kError;
  std::thread([&] { added = File<ArhRecord>().add({"C2", "CON", "NEW", "X"}); }).join();
  ASSERT_EQ(added, Status::kOk);
  ArhRecord fresh{"C2", "CON", "NEW", ""};
  EXPECT_EQ(reader.fetch(fresh), Status::kOk);
  EXPECT_EQ(fresh.ubicacion, "X");
  EXPECT_EQ(reader.records(), 101);
  ASSERT_TRUE(reader.next(r));
  EXPECT_EQ(r.archivo, "F101");
}

TEST_F(FileTest, PutAndEraseWorkOnExistingRecordsOnly) {
  File<ArhRecord> arh;
  ArhRecord record{"C1", "CON", "CUE", "C:\\A\\"};
  EXPECT_EQ(arh.put(record), Status::kNotFound);
  EXPECT_EQ(arh.erase(record), Status::kNotFound);
  ASSERT_EQ(arh.add(record), Status::kOk);

  record.ubicacion = "C:\\B\\";
  EXPECT_EQ(arh.put(record), Status::kOk);
  ArhRecord back{"C1", "CON", "CUE", ""};
  ASSERT_EQ(arh.fetch(back), Status::kOk);
  EXPECT_EQ(back.ubicacion, "C:\\B\\");

  EXPECT_EQ(arh.erase(record), Status::kOk);
  EXPECT_EQ(arh.fetch(back), Status::kNotFound);
  EXPECT_EQ(arh.erase(record), Status::kNotFound);

  // A table whose columns are all its key.
  File<ZacRecord> zac;
  ZacRecord grant{"CON", "ANA", "*"};
  EXPECT_EQ(zac.put(grant), Status::kNotFound);
  ASSERT_EQ(zac.add(grant), Status::kOk);
  EXPECT_EQ(zac.put(grant), Status::kOk);
  EXPECT_EQ(zac.records(), 1);
}

TEST_F(FileTest, RemoveAllEmptiesOneTable) {
  File<BdgRecord> bdg;
  File<VrfRecord> vrf;
  for (const char* code : {"01", "02", "03"}) ASSERT_EQ(bdg.add({code, "Bodega"}), Status::kOk);
  ASSERT_EQ(vrf.add({"CUE", "Cuentas", "DRIVER('CLARION'),PRE(CUE)"}), Status::kOk);
  EXPECT_EQ(bdg.records(), 3);
  EXPECT_EQ(bdg.removeAll(), Status::kOk);
  EXPECT_EQ(bdg.records(), 0);
  EXPECT_EQ(vrf.records(), 1);
}

TEST_F(FileTest, StreamModeIsOneTransactionCommittedByFlush) {
  File<BdgRecord> bdg;
  ASSERT_EQ(bdg.add({"01", "Vieja"}), Status::kOk);

  // Removing the content and refilling it: others see the old content until the flush.
  ASSERT_EQ(bdg.stream(), Status::kOk);
  ASSERT_EQ(bdg.removeAll(), Status::kOk);
  for (int i = 10; i < 60; ++i) ASSERT_EQ(bdg.add({std::to_string(i), "Nueva"}), Status::kOk);
  EXPECT_EQ(bdg.records(), 50);
  EXPECT_EQ(recordsSeenElsewhere<BdgRecord>(), 1);

  // Nested: only the outermost flush commits.
  File<VrfRecord> vrf;
  ASSERT_EQ(vrf.stream(), Status::kOk);
  ASSERT_EQ(vrf.add({"CUE", "", ""}), Status::kOk);
  ASSERT_EQ(vrf.flush(), Status::kOk);
  EXPECT_EQ(recordsSeenElsewhere<VrfRecord>(), 0);
  ASSERT_EQ(bdg.flush(), Status::kOk);
  EXPECT_EQ(recordsSeenElsewhere<BdgRecord>(), 50);
  EXPECT_EQ(recordsSeenElsewhere<VrfRecord>(), 1);
  EXPECT_EQ(bdg.flush(), Status::kError) << "nothing left to commit";

  // Abandoning gives the data back as it was, also from inside a nested stream.
  ASSERT_EQ(bdg.stream(), Status::kOk);
  ASSERT_EQ(bdg.removeAll(), Status::kOk);
  ASSERT_EQ(vrf.stream(), Status::kOk);
  ASSERT_EQ(vrf.add({"TER", "", ""}), Status::kOk);
  vrf.abandon();
  EXPECT_EQ(bdg.flush(), Status::kError) << "the whole transaction was abandoned";
  EXPECT_EQ(bdg.records(), 50);
  EXPECT_EQ(vrf.records(), 1);
}

// A stream that fills an emptied table takes the engine's fastest path; a repeated key must
// still be refused when it is added, and the stream go on.
TEST_F(FileTest, AStreamThatRefillsTablesRefusesEachRepeatedKeyAtOnce) {
  File<VrfRecord> vrf;
  File<BdgRecord> bdg;
  ASSERT_EQ(vrf.add({"OLD", "Vieja", ""}), Status::kOk);
  ASSERT_EQ(bdg.add({"01", ""}), Status::kOk);
  ASSERT_EQ(vrf.stream(), Status::kOk);
  ASSERT_EQ(vrf.removeAll(), Status::kOk);
  std::vector<std::string> refused;
  // Two tables written in turns, each with repeats: of rows just added, and of an old row.
  for (int i = 0; i < 3000; ++i) {
    std::string code = std::to_string(i % 2500);
    if (vrf.add({code, "Nueva " + std::to_string(i), ""}) == Status::kDuplicateKey) {
      refused.push_back("vrf " + code);
    }
    if (i % 1000 == 0 && bdg.add({"01", ""}) == Status::kDuplicateKey) refused.push_back("bdg 01");
  }
  EXPECT_EQ(refused.size(), 503u);
  EXPECT_EQ(refused.front(), "bdg 01");
  EXPECT_EQ(refused[3], "vrf 0");
  EXPECT_EQ(refused.back(), "vrf 499");
  VrfRecord first{"0", "", ""};
  ASSERT_EQ(vrf.fetch(first), Status::kOk) << "read inside the stream, before the flush";
  EXPECT_EQ(first.descripcion, "Nueva 0");
  EXPECT_EQ(vrf.records(), 2500);
  EXPECT_EQ(recordsSeenElsewhere<VrfRecord>(), 1);
  ASSERT_EQ(vrf.flush(), Status::kOk) << vrf.lastError();
  EXPECT_EQ(recordsSeenElsewhere<VrfRecord>(), 2500);
  EXPECT_EQ(bdg.records(), 1);
}

// Texts with what the server's fast path must escape (and what it would take for a NULL) come
// back from a stream as they went in.
TEST_F(FileTest, TextsWithTabsLineEndsAndBackslashesComeBackFromAStream) {
  const std::vector<std::string> texts = {"a\\b", "\\N", "tab\there", "line\nend", "cr\r\n",
                                          "\\\\", "\t",  "sin nada",  "\\t\\n\\"};
  File<VrfRecord> vrf;
  ASSERT_EQ(vrf.stream(), Status::kOk);
  ASSERT_EQ(vrf.removeAll(), Status::kOk);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(vrf.add({"T" + std::to_string(i), texts[i], ""}), Status::kOk) << vrf.lastError();
  }
  ASSERT_EQ(vrf.flush(), Status::kOk) << vrf.lastError();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    VrfRecord back{"T" + std::to_string(i), "", ""};
    ASSERT_EQ(vrf.fetch(back), Status::kOk);
    EXPECT_EQ(back.descripcion, texts[i]) << i;
  }
}

// So many keys that the server's fast path stops holding each one (its set of them would grow
// with the stream) and keeps a filter instead: repeats of keys from before and after are still
// refused, each at its add, and only they.
TEST_F(FileTest, AStreamOfManyKeysStillRefusesEveryRepeat) {
  File<EmpRecord> emp;
  ASSERT_EQ(emp.stream(), Status::kOk);
  ASSERT_EQ(emp.removeAll(), Status::kOk);
  constexpr int kKeys = 200000;
  std::vector<std::string> refused;
  EmpRecord e;
  auto add = [&](int n) {
    e.empleado = "E" + std::to_string(n);
    if (emp.add(e) == Status::kDuplicateKey) refused.push_back(e.empleado);
  };
  for (int n = 0; n < kKeys; ++n) {
    add(n);
    if (n % 50000 == 49999) add(n - 49999);  // a key of long before, once the set is large
  }
  add(7);
  add(kKeys - 1);
  add(kKeys);
  EXPECT_EQ(refused,
            (std::vector<std::string>{"E0", "E50000", "E100000", "E150000", "E7", "E199999"}));
  ASSERT_EQ(emp.flush(), Status::kOk) << emp.lastError();
  EXPECT_EQ(emp.records(), kKeys + 1);
}

// The order of "from a position forward" is the bytes' order on every engine: upper case before
// lower case, a blank before a digit, accented letters (UTF-8) after every ASCII letter.
TEST_F(FileTest, KeysFollowTheOrderOfTheirBytes) {
  std::vector<std::string> codes = {"b", "B",  "a", "Z", "ñ", "n", "Ñ",   " 1",
                                    "1", "10", "é", "e", "~", "_", "A b", "Ab"};
  File<VrfRecord> vrf;
  for (const std::string& code : codes) ASSERT_EQ(vrf.add({code, "", ""}), Status::kOk) << code;
  std::sort(codes.begin(), codes.end());
  std::vector<std::string> read;
  vrf.set({"", "", ""});
  for (VrfRecord r; vrf.next(r);) read.push_back(r.archivo);
  EXPECT_EQ(read, codes);
  std::vector<std::string> fromN;
  vrf.set({"n", "", ""});
  for (VrfRecord r; vrf.next(r);) fromN.push_back(r.archivo);
  EXPECT_EQ(fromN, (std::vector<std::string>{"n", "~", "Ñ", "é", "ñ"}));
}

TEST_F(FileTest, AThreadThatEndsInTheMiddleOfAStreamLeavesNothingBehind) {
  std::thread([] {
    File<BdgRecord> bdg;
    ASSERT_EQ(bdg.stream(), Status::kOk);
    ASSERT_EQ(bdg.add({"01", ""}), Status::kOk);
  }).join();
  EXPECT_EQ(File<BdgRecord>().records(), 0);
  EXPECT_EQ(File<BdgRecord>().add({"02", ""}), Status::kOk) << "and holds no lock";
}

// The child streams into the table and is killed before it flushes. It forks from a thread that
// holds no connection, and opens its own.
TEST_F(FileTest, AProcessKilledInTheMiddleOfAStreamLeavesTheTableAsItWas) {
  std::thread([] {
    File<EmpRecord> emp;
    for (int i = 0; i < 10; ++i) {
      EmpRecord e;
      e.empleado = "E" + std::to_string(i);
      ASSERT_EQ(emp.add(e), Status::kOk);
    }
  }).join();

  bool killed = test::killCopyWhenReady([](const std::function<void()>& ready) {
    File<EmpRecord> emp;
    if (emp.stream() != Status::kOk) return 1;
    EmpRecord e;
    e.apellido = std::string(150, 'x');
    for (long i = 0;; ++i) {
      e.empleado = "H" + std::to_string(i);
      if (emp.add(e) != Status::kOk) return 1;
      // Enough by now to have spilled pages of the unfinished transaction to disk.
      if (i == 5000) ready();
    }
  });
  ASSERT_TRUE(killed) << "the child failed before it was ready";

  Database::close();
  ASSERT_EQ(Database::open(path_), Database::OpenResult::kOpened) << Database::lastOpenError();
  File<EmpRecord> emp;
  EXPECT_EQ(emp.records(), 10);
  EmpRecord e;
  e.empleado = "H1";
  EXPECT_EQ(emp.fetch(e), Status::kNotFound);
  e.empleado = "H1";
  EXPECT_EQ(emp.add(e), Status::kOk) << "no lock was left behind";
}

// A transaction that reads a record and then writes it (the counters update) must not interleave
// with another: the second waits for the first to end, then reads what it wrote.
TEST_F(FileTest, TransactionsOfTwoWritersTakeTurns) {
  std::promise<void> firstRead;
  std::string failures;
  std::thread first([&] {
    File<GcssRecord> gcss;
    GcssRecord counter{"C1", "MCH", "", 0, {}};
    if (gcss.stream() != Status::kOk) failures += "first stream;";
    if (gcss.fetch(counter) != Status::kNotFound) failures += "first fetch;";
    firstRead.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    counter.consecutivo = 10;
    if (gcss.add(counter) != Status::kOk) failures += "first add;";
    if (gcss.flush() != Status::kOk) failures += "first flush;";
  });
  firstRead.get_future().wait();
  File<GcssRecord> gcss;
  GcssRecord counter{"C1", "MCH", "", 0, {}};
  ASSERT_EQ(gcss.stream(), Status::kOk) << gcss.lastError();
  EXPECT_EQ(gcss.fetch(counter), Status::kOk) << "the first writer's record, once it ended";
  EXPECT_EQ(counter.consecutivo, 10);
  ASSERT_EQ(gcss.flush(), Status::kOk);
  first.join();
  EXPECT_EQ(failures, "");
}

TEST_F(FileTest, ThreadsWriteAndReadAtOnce) {
  constexpr int kEach = 300;
  std::vector<std::string> failures(3);
  auto employees = [&] {
    File<EmpRecord> emp;
    for (int i = 0; i < kEach; ++i) {
      if (i % 50 == 0 && emp.stream() != Status::kOk) failures[0] += emp.lastError() + ";";
      EmpRecord e;
      e.empleado = "E" + std::to_string(1000 + i);
      e.apellido = "Apellido " + std::to_string(i);
      e.f_ingreso = day(1 + i % 28, 1 + i % 12, 2000 + i % 20);
      if (emp.add(e) != Status::kOk) failures[0] += emp.lastError() + ";";
      if (i % 50 == 49 && emp.flush() != Status::kOk) failures[0] += emp.lastError() + ";";
    }
  };
  auto registry = [&] {
    File<ArhRecord> arh;
    File<EmpRecord> emp;
    for (int i = 0; i < kEach; ++i) {
      ArhRecord a{"C1", "CON", "A" + std::to_string(1000 + i), "C:\\" + std::to_string(i)};
      if (arh.add(a) != Status::kOk) failures[1] += arh.lastError() + ";";
      EmpRecord e;
      emp.set(e);
      std::string last;
      int seen = 0;
      while (emp.next(e) && seen < 20) {
        if (e.empleado <= last) failures[1] += "out of order;";
        last = e.empleado;
        ++seen;
      }
    }
  };
  auto checker = [&] {
    File<ArhRecord> arh;
    for (int i = 0; i < kEach; ++i) {
      long long n = arh.records();
      ArhRecord a{"C1", "CON", "A" + std::to_string(1000 + i / 2), ""};
      Status s = arh.fetch(a);
      if (s == Status::kOk && a.ubicacion != "C:\\" + std::to_string(i / 2)) {
        failures[2] += "wrong location;";
      }
      if (s == Status::kError || n < 0) failures[2] += arh.lastError() + ";";
    }
  };
  std::thread a(employees);
  std::thread b(registry);
  std::thread c(checker);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failures, std::vector<std::string>(3));
  EXPECT_EQ(File<EmpRecord>().records(), kEach);
  EXPECT_EQ(File<ArhRecord>().records(), kEach);
  EmpRecord last;
  last.empleado = "E1299";
  ASSERT_EQ(File<EmpRecord>().fetch(last), Status::kOk);
  EXPECT_EQ(last.apellido, "Apellido 299");
}

TEST(FileWithoutDatabase, EveryOperationFailsAndSaysWhy) {
  Database::close();
  File<ArhRecord> arh;
  ArhRecord record{"C1", "CON", "CUE", ""};
  EXPECT_EQ(arh.add(record), Status::kError);
  EXPECT_EQ(arh.fetch(record), Status::kError);
  EXPECT_EQ(arh.stream(), Status::kError);
  EXPECT_EQ(arh.records(), -1);
  arh.set(record);
  EXPECT_FALSE(arh.next(record));
  EXPECT_EQ(arh.lastError(), "la base de datos de la suite no está abierta");
}

}  // namespace
}  // namespace tavo::store
