// Every file operation of each step that writes, failed in turn with EIO and with ENOSPC
// (platform/fault_injection.h): the step runs once to count its operations, then once for each
// operation failed (with ENOSPC, that one and every later one). Every run must leave each table and
// file as before or as after, the database whole, the user told when anything was not stored, the
// window closed by the script as usual, and no temporary file behind. Each test prints its line of
// the sweep table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include "batch/batch_test_support.h"
#include "platform/fault_injection.h"
#include "store/file.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"
#include "tests/support/suite_state.h"

namespace tavo::test {
namespace {

// How one run went.
struct Outcome {
  int exitCode = -1;
  std::string transcript;             // the host's transcript, or the batch runner's log
  bool errors = false;                // an error line, or a failure in the batch runner's log
  std::vector<std::string> messages;  // the message boxes shown
  // A message box that came without an answer, or without OK among its buttons: the script's
  // line it waited at (from 1; past the last line when the script had ended).
  int unansweredAt = 0;
  bool wrongButton = false;
  // The line where the script found windows still open that should have closed by then.
  int openAt = 0;
  // A data-file error reported in a run that still ended with the ordinary exit code.
  bool errorWithoutItsExitCode = false;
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
  // A file, and the start of the transcript line that a run which did not store it lacks.
  std::string onlyWhenStored;
  std::string lineWhenStored;
  // The step writes the module's own text files (batch files, settings, Zul.Ini): a run that did
  // not store everything must say so in the transcript and the exit code, whatever it showed.
  bool toldByExitCode = false;
};

// The step's tables and files, and whether the database passes its integrity check.
SuiteState stateOf(const SuiteFolder& suite, const Step& step, bool& whole) {
  return suiteState(suite, step.tables, step.files, whole);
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

// The host on a script.
Outcome runScript(const SuiteFolder& suite, const std::string& script,
                  const std::vector<std::string>& environment) {
  HostRun run = suite.run(script, environment);
  Outcome outcome;
  outcome.exitCode = run.exitCode;
  outcome.transcript = run.transcript + run.errors;
  outcome.errors = !run.lines("error ").empty();
  outcome.messages = run.lines("message ");
  outcome.errorWithoutItsExitCode = !run.lines("error ").empty() && run.exitCode != 3;
  static const std::regex unanswered(R"(línea ([0-9]+): el mensaje .* quedó sin respuesta)");
  std::smatch found;
  if (std::regex_search(run.errors, found, unanswered)) outcome.unansweredAt = std::stoi(found[1]);
  static const std::regex open(
      R"(línea ([0-9]+): (wait: las ventanas .* esperan una orden|el guion terminó con ventanas abiertas))");
  if (std::regex_search(run.errors, found, open)) outcome.openAt = std::stoi(found[1]);
  static const std::regex wrongButton(R"(línea ([0-9]+): la respuesta OK no es un botón)");
  if (std::regex_search(run.errors, found, wrongButton)) {
    outcome.unansweredAt = std::stoi(found[1]);
    outcome.wrongButton = true;
  }
  return outcome;
}

// tavo-batch on C:\APP\unzip.bat.
Outcome runBatch(const SuiteFolder& suite, const std::vector<std::string>& environment) {
  Outcome outcome;
  pid_t pid = startProgram({binFolder() + "/tavo-batch", suite.at("c/APP/unzip.bat")}, suite.path(),
                           environment);
  if (pid < 0) return outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.transcript = suite.exists("c/APP/unzip.bat.log") ? suite.read("c/APP/unzip.bat.log") : "";
  outcome.errors = outcome.transcript.find("error") != std::string::npos;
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
    if (outcome.openAt != 0 && attempt < 5) {
      // A window a failure kept open, so that nothing typed into it is lost, is closed.
      lines.insert(
          lines.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(lines.size()),
                                                   outcome.openAt - 1),
          "close");
      continue;
    }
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
  SuiteState before, after;
  std::vector<std::string> cleanMessages;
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
    ASSERT_FALSE(clean.errors) << clean.transcript;
    cleanMessages = clean.messages;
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
      // A full disk stays full: every operation from the nth on fails.
      std::string from = std::to_string(n) + (std::string(error) == "ENOSPC" ? "+" : "");
      Outcome outcome = runStep(step, "fail:" + from + ":" + error + ":", suite);
      std::string failed;
      for (const auto& line : logLines(suite->at("faults.log"))) {
        if (line.find(" failed ") != std::string::npos) failed = line;
      }
      bool whole = false;
      SuiteState state = stateOf(*suite, step, whole);
      std::vector<std::string> mixed = mixedParts(state, before, after);
      bool stored = state == after;
      auto left = temporariesLeft(*suite);
      bool closed =
          step.closing.empty() || outcome.transcript.find(step.closing) != std::string::npos;
      std::vector<std::string> faults;
      if (failed.empty()) faults.push_back("the fault was never reached");
      if (outcome.exitCode < 0) faults.push_back("the program died");
      if (!mixed.empty()) {
        faults.push_back("neither before nor after: " + mixed.front() + "\n" +
                         state.at(mixed.front()).substr(0, 2000));
      }
      if (!whole) faults.push_back("integrity_check failed");
      // Told: an error line (with exit code 3) or its log's error, or a message box the
      // undisturbed run did not show; for the module's own text files, the error line always.
      bool told = outcome.errors;
      for (const auto& message : outcome.messages) {
        told = told || std::find(cleanMessages.begin(), cleanMessages.end(), message) ==
                           cleanMessages.end();
      }
      if (!stored && !told) faults.push_back("not stored and nobody told");
      if (!stored && step.toldByExitCode && (!outcome.errors || outcome.exitCode != 3)) {
        faults.push_back("not stored and no error line with exit code 3");
      }
      if (outcome.errorWithoutItsExitCode) faults.push_back("an error line but exit code 0");
      if (!closed) faults.push_back("the window did not close as asked");
      if (!step.onlyWhenStored.empty() &&
          state.at("file " + step.onlyWhenStored) != after.at("file " + step.onlyWhenStored) &&
          outcome.transcript.find("\n" + step.lineWhenStored) != std::string::npos) {
        faults.push_back("went on as if " + step.onlyWhenStored + " were stored");
      }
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
    std::snprintf(code, sizeof code, "E%04d", i);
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
  // Enough lines without "Borra" for a database write of many pages, which is swept at a spread.
  step.prepare = [borra](SuiteFolder& suite) {
    // With "Borra", a repeated code and a date that is none: the log and the refused lines are
    // written too.
    std::string text = employeeFile(borra ? 40 : 1500);
    if (borra) {
      std::string repeated = text.substr(0, kEmployeeLine + 2);
      std::string badDate = repeated;
      badDate.replace(0, 5, "E9999");
      badDate.replace(63, 8, "99999999");
      text += repeated + badDate;
    }
    suite.writeOnC("C:\\IMP\\funx.txt", text);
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
  step.files = {"c/IMP/funx.txt.log", "c/IMP/funx.txt.rechazadas.txt"};
  step.closing = "close Tavo:ImpIni response";
  return step;
}

TEST(FaultSweep, EmployeeImport) {
  sweep(employeeImport(false));
}

TEST(FaultSweep, EmployeeImportWithBorra) {
  sweep(employeeImport(true));
}

TEST(FaultSweep, FileInstallationRegistryAndSettings) {
  Step step;
  step.name = "file installation";
  step.prepare = [](SuiteFolder& suite) {
    std::string model = "! Archivos de la suite\r\n";
    for (const char* name : {"art", "cue", "ter", "fct", "cai", "mch", "bdg", "emp"}) {
      std::string line = name;
      line.resize(8, ' ');
      model += line + "PathSyf\r\n";
    }
    suite.writeOnC("C:\\m\\Archivos.mdl", model);
    suite.withDatabase([](store::Connection&) {
      store::File<store::ArhRecord> arh;
      arh.put({"01", "SUITE", "CAI", "C:\\VIEJO\\"});
    });
  };
  step.script =
      ("start TAVO:INSTARH\ntype ?GLO:MODELOTPWI C:\\m\\Archivos.mdl\ntype ?GLO:PATHCIA "
       "C:\\DATOS\\\n"
       "type ?LOC:PATHDLL C:\\DLL\\\ntype ?GLO:PATHSYF C:\\SYF\\\ntype ?GLO:PATHEMP C:\\EMP\\\n"
       "type ?LOC:PATHCLARION C:\\CLA\\\naccept Verificar\naccept Aceptar\n"
       "show ?GLO:TIPOARH\nclose\n");
  step.tables = {"arh"};
  step.files = {"ZUL.INI", "ZULempr.INI"};
  step.closing = "close Tavo:InstARH response";
  step.toldByExitCode = true;
  sweep(step);
}

TEST(FaultSweep, CalendarGeneration) {
  Step step;
  step.name = "calendar generation";
  step.script =
      ("start TAVO:WINGENCPR\ntype ?loc:Bodega 01\ncheck ?LOC:GENPRDCNT 1\ncheck ?LOC:GENCLDAUT 1\n"
       "type ?LOC:FCHINIGEN 01.01.2001\ntype ?LOC:FCHFNLGEN 31.12.2001\n"
       "accept ?OkButton\nwait\n");
  step.tables = {"cai", "cpc", "cat"};
  step.closing = "close Tavo:WinGenCPR response";
  sweep(step);
}

TEST(FaultSweep, CountersUpdate) {
  Step step;
  step.name = "counters update";
  step.script = ("start TAVO:GENCNS\naccept ?Button2\nwait\n");
  step.tables = {"gcss"};
  step.closing = "close Tavo:GenCNS response";
  sweep(step);
}

TEST(FaultSweep, IniEditorSave) {
  Step step;
  step.name = "INI editor save";
  step.values = {"GLO:PATH=C:\\APLIC\\EMP01\\"};
  step.prepare = [](SuiteFolder& suite) {
    std::string text = "[MODELOS]\r\n";
    for (int i = 0; i < 30; ++i) text += "clave" + std::to_string(i) + "=valor\r\n";
    suite.writeOnC("C:\\APLIC\\Zul.Ini", text);
  };
  step.script =
      ("start TAVO:BRWINI\nselect ?GLO:QTX 2\naccept Cambiar\ntype ?QTX:LINE clave0=cambiada\n"
       "accept Aceptar\naccept \"Aceptar Cambios\"\nwait\n");
  step.files = {"c/APLIC/Zul.Ini"};
  step.closing = "close Tavo:BrwINI response";
  step.toldByExitCode = true;
  sweep(step);
}

TEST(FaultSweep, DataFileToolsBatchFile) {
  Step step;
  step.name = "data-file tools batch file";
  step.values = {"GLO:COMPANIA=03", "GLO:PATHDLL=C:\\DLL\\"};
  step.prepare = [](SuiteFolder& suite) {
    suite.makeFolder("c/DLL");
    suite.write("ZUL.INI", "[MODELOS]\r\nOfiles=C:\\APP\\O_files.cla\r\n");
    suite.withDatabase([](store::Connection&) {
      store::File<store::ArhRecord> arh;
      for (const char* name : {"ART", "CUE", "EMP"}) {
        arh.add({"03", "SUITE", name, std::string("C:\\DAT\\") + name});
      }
    });
  };
  step.script = ("start TAVO:CONVOTROS\naccept Todos\nclose\n");
  step.files = {"c/DLL/filcfil.bat", "ZUL.INI"};
  step.closing = "close Tavo:CONVotros response";
  step.toldByExitCode = true;
  step.onlyWhenStored = "c/DLL/filcfil.bat";
  step.lineWhenStored = "exec ";
  sweep(step);
}

TEST(FaultSweep, ApplicationInstallationUnzipBat) {
  Step step;
  step.name = "application installation unzip.bat";
  step.prepare = [](SuiteFolder& suite) {
    suite.makeFolder("c/APP");
    suite.writeOnC("C:\\m\\DzipMdl.mdl",
                   "progs.zip           \\         unzip\r\n"
                   "utiles.zip          dll       unzip\r\n"
                   "datos.zip           datos     copy\r\n");
  };
  step.script =
      ("start TAVO:INSTAPL\ntype ?GLO:TIPOAPL Instalacion\ntype ?GLO:MODELOTPWI "
       "C:\\m\\DzipMdl.mdl\n"
       "type ?GLO:PATHEMP C:\\ZIP\\\ntype ?GLO:PATHCIA C:\\APP\\\ntype ?LOC:PATHDLL "
       "C:\\APP\\DLL\\\n"
       "type ?LOC:PATHDATOS C:\\APP\\DAT\\\naccept Verificar\naccept Aceptar\nclose\n");
  step.files = {"c/APP/unzip.bat", "ZUL.INI"};
  step.closing = "close Tavo:InstAPL response";
  step.toldByExitCode = true;
  step.onlyWhenStored = "c/APP/unzip.bat";
  step.lineWhenStored = "exec ";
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
