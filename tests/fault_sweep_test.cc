// Every file operation of each step that writes, failed in turn with EIO and with ENOSPC
// (platform/fault_injection.h): the step runs once to count its operations, then once for each
// operation failed. Every run must leave each table and file as before or as after, the database
// whole, the user told when anything was not stored, the window closed by the script as usual,
// and no temporary file behind. Each test prints its line of the sweep table.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "batch/batch_test_support.h"
#include "platform/fault_injection.h"
#include "store/file.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"

extern char** environ;

namespace tavo::test {
namespace {

namespace fs = std::filesystem;

// What a step may change: table rows (sorted) and file contents, by name; a missing file is "".
using State = std::map<std::string, std::string>;

// How one run went.
struct Outcome {
  int exitCode = -1;
  std::string transcript;  // the host's transcript, or the batch runner's log
  bool told = false;       // an error line, a message box or a failure in the log
  // A message box that came without an answer, or without OK among its buttons: the script's
  // line it waited at (from 1; past the last line when the script had ended).
  int unansweredAt = 0;
  bool wrongButton = false;
};

// One step under the sweep: a fresh suite made ready, then the host on `script` (or, without a
// script, the batch runner on C:\APP\unzip.bat), with the fault plan in its environment; what it
// changed is read back.
struct Step {
  std::string name;
  std::vector<std::string> values;  // the host's [Values]
  std::function<void(SuiteFolder&)> prepare;
  std::string script;
  std::vector<std::string> tables;
  std::vector<std::string> files;  // relative to the suite's folder
  std::string closing;             // the transcript line that shows the window closed as asked
};

std::string rowsOf(sqlite3* db, const std::string& table) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &statement, nullptr) !=
      SQLITE_OK) {
    return "(no se puede leer " + table + ")";
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  std::sort(rows.begin(), rows.end());
  std::string all;
  for (const auto& r : rows) all += r + "\n";
  return all;
}

// The step's tables and files, and whether the database passes its integrity check.
State stateOf(const SuiteFolder& suite, const Step& step, bool& whole) {
  State state;
  whole = true;
  if (!step.tables.empty()) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(suite.at("suite.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const auto& table : step.tables) state["table " + table] = rowsOf(db, table);
    whole = rowsOf(db, "pragma_integrity_check") == "ok|\n";
    sqlite3_close(db);
  }
  for (const auto& file : step.files) {
    state["file " + file] = suite.exists(file) ? suite.read(file) : "";
  }
  return state;
}

// Hidden temporaries of the atomic writes (".NAME.XXXXXX") and rollback journals left anywhere.
std::vector<std::string> leftovers(const SuiteFolder& suite) {
  static const std::regex temporary(R"(\..+\.[A-Za-z0-9]{6}|.*-journal)");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(suite.path())) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, temporary)) found.push_back(name);
  }
  return found;
}

std::vector<std::string> logLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The operations to fail: every one of a small step, else a spread of at least 50 that takes in
// the first and the last.
std::vector<long> chosen(long count) {
  std::vector<long> picks;
  const long kSpread = 60;
  if (count <= kSpread) {
    for (long i = 1; i <= count; ++i) picks.push_back(i);
    return picks;
  }
  for (long i = 0; i < kSpread; ++i) picks.push_back(1 + i * (count - 1) / (kSpread - 1));
  picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
  return picks;
}

// The host on a script; told by an error line or a message box.
Outcome runScript(const SuiteFolder& suite, const std::string& script,
                  const std::vector<std::string>& environment) {
  HostRun run = suite.run(script, environment);
  Outcome outcome;
  outcome.exitCode = run.exitCode;
  outcome.transcript = run.transcript + run.errors;
  outcome.told = !run.lines("error ").empty() || !run.lines("message ").empty();
  static const std::regex unanswered(R"(línea ([0-9]+): el mensaje .* quedó sin respuesta)");
  std::smatch found;
  if (std::regex_search(run.errors, found, unanswered)) outcome.unansweredAt = std::stoi(found[1]);
  static const std::regex wrongButton(R"(línea ([0-9]+): la respuesta OK no es un botón)");
  if (std::regex_search(run.errors, found, wrongButton)) {
    outcome.unansweredAt = std::stoi(found[1]);
    outcome.wrongButton = true;
  }
  return outcome;
}

// tavo-batch on C:\APP\unzip.bat; told by an error in its log.
Outcome runBatch(const SuiteFolder& suite, const std::vector<std::string>& environment) {
  std::string program = binFolder() + "/tavo-batch";
  std::string file = suite.at("c/APP/unzip.bat");
  std::vector<char*> argv = {program.data(), file.data(), nullptr};
  std::vector<std::string> added = environment;
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : added) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, suite.path().c_str());
  pid_t pid = 0;
  Outcome outcome;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.transcript = suite.exists("c/APP/unzip.bat.log") ? suite.read("c/APP/unzip.bat.log") : "";
  outcome.told = outcome.transcript.find("error") != std::string::npos;
  return outcome;
}

// The suite database is made before the step, so that only the step's own operations count.
void prepare(const Step& step, SuiteFolder& suite) {
  suite.withDatabase([](store::Connection&) {});
  if (step.prepare) step.prepare(suite);
}

// The step on a fresh suite. A message box the failure brought is answered OK (Yes when it has
// no OK): the same run again, the answer put in at the line where the box waited.
Outcome runStep(const Step& step, const std::string& plan, std::unique_ptr<SuiteFolder>& suite) {
  std::vector<std::string> lines;
  std::istringstream in(step.script);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (int attempt = 0;; ++attempt) {
    suite = std::make_unique<SuiteFolder>(step.values);
    prepare(step, *suite);
    std::vector<std::string> environment = {"TAVO_FAULTS=" + plan + suite->at("faults.log")};
    if (step.script.empty()) return runBatch(*suite, environment);
    std::string script;
    for (const auto& line : lines) script += line + "\n";
    Outcome outcome = runScript(*suite, script, environment);
    if (outcome.unansweredAt == 0 || attempt == 5) return outcome;
    auto at = std::min(lines.size(), static_cast<std::size_t>(outcome.unansweredAt - 1));
    if (outcome.wrongButton) {
      lines[at] = "answer Yes";
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "answer OK");
    }
  }
}

void sweep(const Step& step) {
  if (!faults::available()) GTEST_SKIP() << "built without TAVO_FAULT_HOOKS";
  State before, after;
  long count = 0;
  {
    std::unique_ptr<SuiteFolder> suite;
    // The state before: the suite as prepared, read without running the step.
    {
      SuiteFolder fresh(step.values);
      prepare(step, fresh);
      bool whole = false;
      before = stateOf(fresh, step, whole);
    }
    Outcome clean = runStep(step, "count:", suite);
    ASSERT_EQ(clean.exitCode, 0) << clean.transcript;
    ASSERT_FALSE(clean.told) << clean.transcript;
    if (!step.closing.empty()) {
      ASSERT_NE(clean.transcript.find(step.closing), std::string::npos) << clean.transcript;
    }
    bool whole = false;
    after = stateOf(*suite, step, whole);
    ASSERT_TRUE(whole);
    ASSERT_NE(before, after) << "the step changed nothing";
    count = static_cast<long>(logLines(suite->at("faults.log")).size());
    ASSERT_GT(count, 0);
  }

  int runs = 0, held = 0, shown = 0;
  for (const char* error : {"EIO", "ENOSPC"}) {
    for (long n : chosen(count)) {
      SCOPED_TRACE(std::string(error) + " at operation " + std::to_string(n));
      ++runs;
      std::unique_ptr<SuiteFolder> suite;
      Outcome outcome = runStep(step, "fail:" + std::to_string(n) + ":" + error + ":", suite);
      std::string failed;
      for (const auto& line : logLines(suite->at("faults.log"))) {
        if (line.find(" failed ") != std::string::npos) failed = line;
      }
      bool whole = false;
      State state = stateOf(*suite, step, whole);
      std::vector<std::string> mixed;
      for (const auto& [part, content] : state) {
        if (content != before.at(part) && content != after.at(part)) mixed.push_back(part);
      }
      bool stored = state == after;
      auto left = leftovers(*suite);
      bool closed =
          step.closing.empty() || outcome.transcript.find(step.closing) != std::string::npos;
      std::vector<std::string> faults;
      if (failed.empty()) faults.push_back("the fault was never reached");
      if (outcome.exitCode < 0) faults.push_back("the program died");
      if (!mixed.empty()) faults.push_back("neither before nor after: " + mixed.front());
      if (!whole) faults.push_back("integrity_check failed");
      if (!stored && !outcome.told) faults.push_back("not stored and nobody told");
      if (!closed) faults.push_back("the window did not close as asked");
      if (!left.empty()) faults.push_back("left behind: " + left.front());
      if (faults.empty()) {
        ++held;
      } else if (++shown <= 3) {
        std::string all;
        for (const auto& f : faults) all += f + "; ";
        ADD_FAILURE() << all << "\n" << failed << "\n" << outcome.transcript;
      }
    }
  }
  std::printf("sweep | %s | %ld operations | %d runs | %d held\n", step.name.c_str(), count, runs,
              held);
  EXPECT_EQ(held, runs);
  ::testing::Test::RecordProperty("operations", static_cast<int>(count));
  ::testing::Test::RecordProperty("runs", runs);
  ::testing::Test::RecordProperty("held", held);
}

// ---------------------------------------------------------------------------------------------

constexpr std::size_t kEmployeeLine = 559;

std::string employeeFile(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "E%03d", i);
    std::string line = std::string(code) + std::string(8, ' ') + "APELLIDO " + code;
    line.resize(63, ' ');
    line += "05031998";
    line.resize(kEmployeeLine, ' ');
    text += line + "\r\n";
  }
  return text;
}

Step employeeImport(bool borra) {
  Step step;
  step.name = borra ? "employee import with Borra" : "employee import";
  step.prepare = [](SuiteFolder& suite) {
    suite.writeOnC("C:\\IMP\\funx.txt", employeeFile(40));
    suite.withDatabase([](store::Connection& c) {
      store::EmpRecord e;
      e.empleado = "VIEJO";
      e.apellido = "ANTERIOR";
      store::Row row;
      store::layoutOf<store::EmpRecord>().toRow(e, row);
      c.insert(store::layoutOf<store::EmpRecord>().table(), row);
    });
  };
  step.script = (std::string("start TAVO:IMPINI\ntype ?GLO:ARHIMP Funcionarios\n") +
                 "type ?GLO:OUPUT C:\\IMP\\funx.txt\n" + (borra ? "check ?LOC:BORRA 1\n" : "") +
                 "accept ?Button2\nwait\n");
  step.tables = {"emp"};
  step.files = {"c/IMP/funx.txt.log"};
  step.closing = "close Tavo:ImpIni response";
  return step;
}

TEST(FaultSweep, EmployeeImport) {
  sweep(employeeImport(false));
}

TEST(FaultSweep, EmployeeImportWithBorra) {
  sweep(employeeImport(true));
}

TEST(FaultSweep, CountersUpdate) {
  Step step;
  step.name = "counters update";
  step.script = ("start TAVO:GENCNS\naccept ?Button2\nwait\n");
  step.tables = {"gcss"};
  step.closing = "close Tavo:GenCNS response";
  sweep(step);
}

TEST(FaultSweep, BatchRunnerUnpacking) {
  Step step;
  step.name = "tavo-batch unpacking";
  step.prepare = [](SuiteFolder& suite) {
    batch::test::writeZip(suite.onC("C:\\ZIP\\progs.zip"),
                          {{"suite.txt", std::string(40000, 'n')},
                           {"ayuda/indice.txt", "Índice nuevo\r\n"},
                           {"ayuda/temas.txt", "Temas\r\n"},
                           {"leame.txt", "Léame nuevo\r\n"}});
    suite.writeOnC("C:\\APP\\suite.txt", "viejo\r\n");
    suite.writeOnC("C:\\APP\\ayuda\\indice.txt", "Índice viejo\r\n");
    suite.writeOnC("C:\\APP\\unzip.bat", "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\\r\n");
  };
  step.files = {"c/APP/suite.txt", "c/APP/ayuda/indice.txt", "c/APP/ayuda/temas.txt",
                "c/APP/leame.txt"};
  sweep(step);
}

}  // namespace
}  // namespace tavo::test
