// Crash trials: each writing step is killed (SIGKILL) at moments drawn with a fixed seed over the
// time an undisturbed run of it takes, so that every run of the tests repeats the same trials.
// Every kill must leave each table and file as before or as after, the database whole; and the
// next undisturbed run of the step gives the new data and removes what the killed one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "batch/batch_test_support.h"
#include "tests/support/suite_folder.h"
#include "tests/support/suite_state.h"

namespace tavo::test {
namespace {

constexpr int kTrials = 6;
constexpr unsigned kSeed = 15;

struct Step {
  std::vector<std::string> values;  // the host's [Values]
  std::function<void(SuiteFolder&)> prepare;
  std::string script;  // the host on this script; without one, tavo-batch on C:\APP\unzip.bat
  std::vector<std::string> tables;
  std::vector<std::string> files;
};

int start(const Step& step, const SuiteFolder& suite) {
  if (step.script.empty()) {
    return startProgram({binFolder() + "/tavo-batch", suite.at("c/APP/unzip.bat")}, suite.path());
  }
  suite.write("step.script", step.script);
  return startProgram({binFolder() + "/tavo-host", "--script", "step.script"}, suite.path());
}

std::unique_ptr<SuiteFolder> prepared(const Step& step) {
  auto suite = std::make_unique<SuiteFolder>(step.values);
  suite->withDatabase([](store::Connection&) {});
  step.prepare(*suite);
  return suite;
}

void trials(const Step& step) {
  using Clock = std::chrono::steady_clock;
  SuiteState before, after;
  Clock::duration took{};
  {
    auto suite = prepared(step);
    bool whole = false;
    before = suiteState(*suite, step.tables, step.files, whole);
    auto started = Clock::now();
    int pid = start(step, *suite);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    took = Clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    after = suiteState(*suite, step.tables, step.files, whole);
    ASSERT_TRUE(whole);
    ASSERT_NE(before, after);
  }

  std::mt19937 random(kSeed);
  std::uniform_int_distribution<long long> moment(0, took.count());
  int killedBeforeTheEnd = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    auto at = Clock::duration(moment(random));
    SCOPED_TRACE("killed after " +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(at).count()) +
                 " ms");
    auto suite = prepared(step);
    int pid = start(step, *suite);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(at);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killedBeforeTheEnd;
    bool whole = false;
    SuiteState state = suiteState(*suite, step.tables, step.files, whole);
    auto mixed = mixedParts(state, before, after);
    EXPECT_TRUE(mixed.empty()) << "neither before nor after: " << mixed.front();
    EXPECT_TRUE(whole) << "integrity_check failed";

    // The same step again, undisturbed, over what the kill left.
    pid = start(step, *suite);
    ASSERT_GT(pid, 0);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run after the kill failed";
    SuiteState again = suiteState(*suite, step.tables, step.files, whole);
    for (const auto& [part, content] : again) {
      EXPECT_EQ(content.substr(0, 300), after.at(part).substr(0, 300))
          << "the run after the kill did not store the new " << part;
    }
    auto left = temporariesLeft(*suite);
    EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
  }
  // Moments past the end (a busier machine made the undisturbed run slower) are checked too, but
  // some must fall inside the step.
  EXPECT_GT(killedBeforeTheEnd, 0);
}

constexpr std::size_t kEmployeeLine = 559;

TEST(CrashTrials, EmployeeImport) {
  Step step;
  step.prepare = [](SuiteFolder& suite) {
    std::string text;
    for (int i = 1; i <= 30000; ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "E%07d    APELLIDO", i);
      std::string record = line;
      record.resize(kEmployeeLine, ' ');
      text += record + "\r\n";
    }
    suite.write("c/IMP/funx.txt", text);
  };
  step.script =
      "start TAVO:IMPINI\ntype ?GLO:ARHIMP Funcionarios\ntype ?GLO:OUPUT C:\\IMP\\funx.txt\n"
      "check ?LOC:BORRA 1\naccept ?Button2\nwait\n";
  step.tables = {"emp"};
  step.files = {"c/IMP/funx.txt.log"};
  trials(step);
}

TEST(CrashTrials, FileInstallationRegistry) {
  Step step;
  step.prepare = [](SuiteFolder& suite) {
    std::string model;
    for (int i = 1; i <= 5000; ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "R%04d   PathSyf\r\n", i);
      model += line;
    }
    suite.writeOnC("C:\\m\\Archivos.mdl", model);
  };
  step.script =
      "start TAVO:INSTARH\ntype ?GLO:MODELOTPWI C:\\m\\Archivos.mdl\ntype ?GLO:PATHSYF C:\\SYF\\\n"
      "accept Verificar\naccept Aceptar\nclose\n";
  step.tables = {"arh"};
  step.files = {"ZUL.INI", "ZULempr.INI"};
  trials(step);
}

TEST(CrashTrials, IniEditorSave) {
  Step step;
  step.values = {"GLO:PATH=C:\\APLIC\\EMP01\\"};
  step.prepare = [](SuiteFolder& suite) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "clave" + std::to_string(i) + "=valor\r\n";
    suite.write("c/APLIC/Zul.Ini", text);
  };
  step.script =
      "start TAVO:BRWINI\nselect ?GLO:QTX 1\naccept Cambiar\ntype ?QTX:LINE clave0=cambiada\n"
      "accept Aceptar\naccept \"Aceptar Cambios\"\nwait\n";
  step.files = {"c/APLIC/Zul.Ini"};
  trials(step);
}

TEST(CrashTrials, BatchRunnerUnpacking) {
  Step step;
  step.prepare = [](SuiteFolder& suite) {
    std::vector<batch::test::ZipEntry> entries;
    for (int i = 0; i < 120; ++i) {
      entries.push_back({"datos/archivo" + std::to_string(i) + ".txt",
                         std::string(20000, static_cast<char>('a' + i % 26))});
    }
    batch::test::writeZip(suite.onC("C:\\ZIP\\progs.zip"), entries);
    suite.writeOnC("C:\\APP\\unzip.bat", "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\\r\n");
    for (int i = 0; i < 120; i += 7) {
      suite.writeOnC("C:\\APP\\datos\\archivo" + std::to_string(i) + ".txt", "viejo\r\n");
    }
  };
  for (int i = 0; i < 120; ++i)
    step.files.push_back("c/APP/datos/archivo" + std::to_string(i) + ".txt");
  trials(step);
}

}  // namespace
}  // namespace tavo::test
