// A process killed while it writes leaves each step's records as they were before the step or as
// they are after it, never a mix, and a sound database: the host is killed with SIGKILL at a
// random moment of a step that writes thousands of records, and the table is looked at after.
// TAVO_CRASH_TRIALS sets how many kills (10 unless given).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "store/records.h"
#include "tests/support/host_session.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

int trials() {
  const char* given = std::getenv("TAVO_CRASH_TRIALS");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 10;
}

std::string integrity(const std::string& database) {
  sqlite3* db = nullptr;
  std::string verdict = "no se abre";
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* into, int, char** values, char**) {
          *static_cast<std::string*>(into) = values[0] ? values[0] : "";
          return 0;
        },
        &verdict, nullptr);
  }
  sqlite3_close(db);
  return verdict;
}

class CrashTrials : public ::testing::Test {
 protected:
  std::vector<std::string> rowsOf(const store::TableDef& table) {
    std::vector<std::string> rows;
    suite_.withDatabase([&](store::Connection& c) { rows = tableRows(c, table); });
    return rows;
  }

  // The database as it was before the step, back in place.
  void restore() {
    for (const char* suffix : {"-wal", "-shm"})
      std::filesystem::remove(suite_.at("suite.db") + suffix);
    std::filesystem::copy_file(suite_.at("before.db"), suite_.at("suite.db"),
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Runs `script` once whole, timing the step between the transcript lines starting with
  // `stepStarts` and `stepEnded`; then kills it that many times at a random moment of the step,
  // and after each kill expects `table` as before or as after, and the database sound.
  void killDuring(const std::string& script, const std::string& stepStarts,
                  const std::string& stepEnded, const store::TableDef& table) {
    // The trials copy the database's file back before each kill.
    if (testsOnServer()) GTEST_SKIP() << "the embedded engine's file";
    std::vector<std::string> before = rowsOf(table);
    std::filesystem::copy_file(suite_.at("suite.db"), suite_.at("before.db"));

    auto whole = std::make_unique<HostSession>(suite_.path());
    whole->give(script);
    ASSERT_TRUE(whole->waitForLine(stepStarts)) << whole->transcript() << whole->errors();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(whole->waitForLine(stepEnded)) << whole->transcript() << whole->errors();
    auto step = std::chrono::steady_clock::now() - started;
    HostRun run = whole->finish();
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
    std::vector<std::string> after = rowsOf(table);
    ASSERT_NE(after, before);

    std::mt19937 random(12);
    auto stepMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(step).count();
    std::uniform_int_distribution<long long> moment(0, stepMicroseconds);
    int asBefore = 0, asAfter = 0;
    for (int trial = 0; trial < trials(); ++trial) {
      restore();
      {
        HostSession host(suite_.path());
        host.give(script);
        ASSERT_TRUE(host.waitForLine(stepStarts)) << host.transcript() << host.errors();
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        host.kill();
      }
      ASSERT_EQ(integrity(suite_.at("suite.db")), "ok") << "intento " << trial;
      std::vector<std::string> rows = rowsOf(table);
      if (rows == before) {
        ++asBefore;
      } else if (rows == after) {
        ++asAfter;
      } else {
        ADD_FAILURE() << "intento " << trial << ": ni como antes ni como después";
      }
    }
    std::cout << table.name << ": " << trials() << " muertes, " << asBefore << " como antes, "
              << asAfter << " como después\n";
  }

  SuiteFolder suite_;
};

TEST_F(CrashTrials, AKilledRegistryWriteLeavesTheRegistryAsBeforeOrAsAfter) {
  // 5,000 files of the model, added, and the sample's registered files, moved.
  std::string model;
  for (int n = 0; n < 5000; ++n) {
    std::string name = "f" + std::to_string(10000 + n).substr(1);
    name.resize(8, ' ');
    model += name + "PathSyf\r\n";
  }
  for (const char* name : {"cue", "art", "emp", "mch", "bdg", "ter", "cai", "fct"}) {
    model += std::string(name) + "     PathEmp\r\n";
  }
  suite_.writeOnC("C:\\m\\Archivos.mdl", model);
  killDuring(
      "start TAVO:INSTARH\ntype ?GLO:MODELOTPWI C:\\m\\Archivos.mdl\n"
      "type ?GLO:PATHSYF C:\\SYF\\\ntype ?GLO:PATHEMP C:\\EMP\\\naccept Verificar\n"
      "show ?Button3\naccept Aceptar\nshow ?GLO:TIPOARH\nclose\n",
      "control ?Button3", "control ?GLO:TIPOARH", store::layoutOf<store::ArhRecord>().table());
}

}  // namespace
}  // namespace tavo::test
