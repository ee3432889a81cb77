// Windows open at once, their steps interleaved: each keeps its own values and writes, to its
// settings keys, its batch file and the database, byte for byte what it writes when it is alone.
// Also what a window shows when it opens, the security definition asked for while other windows
// open, and a tree that stepped aside.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// One window's steps in phases; a phase is script lines for the window (`answer` and `choose`
// lines are the script's own). The window is aimed at by its thread, so that two windows of one
// procedure stay apart; a window it opens on its thread (a form) is the newest there.
struct WindowSteps {
  std::string start;  // as `start` names it
  std::vector<std::string> phases;
};

std::string aimed(const std::string& thread, const std::string& phase) {
  std::string script;
  std::size_t from = 0;
  while (from < phase.size()) {
    std::size_t end = phase.find('\n', from);
    if (end == std::string::npos) end = phase.size();
    std::string line = phase.substr(from, end - from);
    bool own = line.starts_with("answer ") || line.starts_with("choose ");
    script += (own ? "" : "@" + thread + " ") + line + "\n";
    from = end + 1;
  }
  return script;
}

// The first procedure a run starts gets thread 2, the next one 3.
std::string alone(const WindowSteps& w) {
  std::string script = "start " + w.start + "\n";
  for (const auto& phase : w.phases) script += aimed("2", phase);
  return script;
}

// Both open, the first one first; then phase by phase, the first window's before the second's.
std::string together(const WindowSteps& first, const WindowSteps& second) {
  std::string script = "start " + first.start + "\nstart " + second.start + "\n";
  for (std::size_t i = 0; i < std::max(first.phases.size(), second.phases.size()); ++i) {
    if (i < first.phases.size()) script += aimed("2", first.phases[i]);
    if (i < second.phases.size()) script += aimed("3", second.phases[i]);
  }
  return script;
}

// What a run wrote: the named files it made or changed (an INI file section by section), and the
// rows it added to or removed from the named tables. The suite's own folder, which differs from
// run to run, reads as "<suite>".
using Written = std::map<std::string, std::string>;

struct Outputs {
  std::vector<std::string> files;     // suite paths on C:, or names in the working folder
  std::vector<std::string> iniFiles;  // names in the working folder
  std::vector<const store::TableDef*> tables;
};

std::string normalised(const SuiteFolder& suite, const std::string& text) {
  std::string here = toSuitePath(suite.path()).value_or(suite.path());
  return replaceAll(text, here, "<suite>");
}

std::map<std::string, std::string> sections(const std::string& text) {
  std::map<std::string, std::string> found;
  std::string current;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(from, end - from);
    if (line.starts_with("[")) current = line.substr(0, line.find(']') + 1);
    found[current] += line;
    from = end;
  }
  return found;
}

// Everything the outputs hold now, each file, section and row under its own name.
Written contents(const SuiteFolder& suite, const Outputs& outputs) {
  Written all;
  for (const auto& name : outputs.files) {
    bool onC = name.starts_with("C:");
    if (!suite.exists(onC ? suite.onC(name).substr(suite.path().size() + 1) : name)) continue;
    all[name] = normalised(suite, onC ? suite.readOnC(name) : suite.read(name));
  }
  for (const auto& name : outputs.iniFiles) {
    if (!suite.exists(name)) continue;
    for (const auto& [section, text] : sections(suite.read(name))) {
      all[name + " " + section] = normalised(suite, text);
    }
  }
  suite.withDatabase([&](store::Connection& c) {
    for (const store::TableDef* table : outputs.tables) {
      for (const auto& row : tableRows(c, *table)) {
        all["row " + table->name + " " + normalised(suite, row)] = "";
      }
    }
  });
  return all;
}

Written written(const Written& before, const Written& after) {
  Written out;
  for (const auto& [what, text] : after) {
    auto was = before.find(what);
    if (was == before.end()) {
      out[what.starts_with("row ") ? "added " + what : what] = text;
    } else if (was->second != text) {
      out[what] = text;
    }
  }
  for (const auto& [what, text] : before) {
    if (!after.count(what)) out["removed " + what] = text;
  }
  return out;
}

struct Run {
  HostRun host;
  Written written;
};

Run runIn(const std::function<void(SuiteFolder&)>& prepare, const Outputs& outputs,
          const std::vector<std::string>& values, const std::string& script) {
  SuiteFolder suite(values);
  prepare(suite);
  Written before = contents(suite, outputs);
  Run run;
  run.host = suite.run(script);
  EXPECT_EQ(run.host.exitCode, 0) << run.host.errors << run.host.transcript;
  run.written = written(before, contents(suite, outputs));
  return run;
}

// Runs each window alone, then both together in the given orders: together they write what they
// wrote alone, all of it and nothing else. The together runs are returned, in order.
std::vector<Run> expectEachWritesItsOwn(
    const std::function<void(SuiteFolder&)>& prepare, const Outputs& outputs,
    const std::vector<std::string>& values, const WindowSteps& a, const WindowSteps& b,
    const std::vector<std::pair<const WindowSteps*, const WindowSteps*>>& orders) {
  Written expected;
  for (const WindowSteps* w : {&a, &b}) {
    Run own = runIn(prepare, outputs, values, alone(*w));
    for (const auto& [what, text] : own.written) {
      auto [at, added] = expected.emplace(what, text);
      EXPECT_TRUE(added || at->second == text) << what << " is written by both windows alone";
    }
  }
  EXPECT_FALSE(expected.empty());
  std::vector<Run> runs;
  for (const auto& [first, second] : orders) {
    SCOPED_TRACE(first->start + " opened first");
    Run both = runIn(prepare, outputs, values, together(*first, *second));
    EXPECT_EQ(both.written, expected) << both.host.transcript;
    runs.push_back(std::move(both));
  }
  return runs;
}

std::string textLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// `text` placed from `column` (counted from 1) on.
std::string at(std::string line, std::size_t column, std::string_view text) {
  line.resize(std::max(line.size(), column - 1), ' ');
  return line + std::string(text);
}

// ---------------------------------------------------------------------------------------------

TEST(WindowsAtOnce, TheTwoInstallationAssistantsInEitherOrder) {
  auto prepare = [](SuiteFolder& suite) {
    suite.makeFolder("c/APP");
    // File model lines: name, location word at column 9; application model lines: name,
    // location word at 21, function at 31.
    suite.writeOnC("C:\\m\\Archivos.mdl", textLines({at("cue", 9, "PathSyf"), at("ter", 9, ""),
                                                     at("cuentas1", 9, "PathEmp")}));
    suite.writeOnC("C:\\m\\DzipMdl.mdl", textLines({at(at("progs.zip", 21, "\\"), 31, "unzip"),
                                                    at(at("datos.zip", 21, "datos"), 31, "copy")}));
  };
  const WindowSteps files{"TAVO:INSTARH",
                          {"type ?GLO:MODELOTPWI C:\\m\\Archivos.mdl\n"
                           "type ?GLO:PATHCIA C:\\DATOS\\\ntype ?LOC:PATHDLL C:\\DLL\\\n"
                           "type ?GLO:PATHSYF C:\\SYF\\\ntype ?GLO:PATHEMP C:\\EMP\\\n"
                           "type ?LOC:PATHCLARION C:\\CLA\\",
                           "accept Verificar", "accept Aceptar", "close"}};
  const WindowSteps application{
      "TAVO:INSTAPL",
      {"type ?GLO:TIPOAPL Instalacion\ntype ?GLO:MODELOTPWI C:\\m\\DzipMdl.mdl\n"
       "type ?GLO:PATHEMP C:\\ZIP\\\ntype ?GLO:PATHCIA C:\\APP\\\ntype ?LOC:PATHDLL "
       "C:\\APP\\DLL\\\n"
       "type ?GLO:PATHSYF C:\\APP\\ZULDAT\\\ntype ?GLO:PATHCLARION C:\\CW20\\\n"
       "type ?LOC:PATHDATOS C:\\APP\\DAT\\",
       "accept Verificar", "accept Aceptar", "close"}};
  const Outputs outputs{{"C:\\APP\\unzip.bat"},
                        {"ZUL.INI", "ZULempr.INI"},
                        {&store::layoutOf<store::ArhRecord>().table()}};
  auto runs = expectEachWritesItsOwn(prepare, outputs, {}, files, application,
                                     {{&files, &application}, {&application, &files}});
  // What each wrote alone is what was asked of it.
  ASSERT_EQ(runs.size(), 2u);
  const Written& w = runs[0].written;
  EXPECT_EQ(w.at("C:\\APP\\unzip.bat"),
            "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y\r\n"
            "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\\r\n");
  EXPECT_EQ(w.at("ZULempr.INI [01]"), "[01]\r\nPathEmpresa=C:\\EMP\\\r\nPathCia=C:\\DATOS\\\r\n");
  EXPECT_EQ(w.at("ZUL.INI [INSTALAAPL]"),
            "[INSTALAAPL]\r\nMdlInst=C:\\m\\DzipMdl.mdl\r\nPathCia=C:\\APP\\\r\n"
            "PathModelos=C:\\APP\\ZULDAT\\\r\nPathZip=C:\\ZIP\\\r\nPathCw20=C:\\CW20\\\r\n");
  EXPECT_EQ(w.at("ZUL.INI [MODELOS]"),
            "[MODELOS]\r\nMdlArchivos=C:\\m\\Archivos.mdl\r\nPathModelos=C:\\SYF\\\r\n"
            "PathClarion=C:\\CLA\\\r\nPathDll=C:\\DLL\\\r\n");
  EXPECT_TRUE(w.count("added row arh 01|SUITE|CUENT|C:\\EMP\\cuentas1"));
}

TEST(WindowsAtOnce, TheDataFileToolsAndTheIniEditor) {
  auto prepare = [](SuiteFolder& suite) {
    suite.makeFolder("c/DLL");
    suite.writeOnC("C:\\APLIC\\Zul.Ini", "[Suite]\r\nRuta=C:\\APLIC\\\r\n");
  };
  // The tools close last, after the editor's steps; the editor's path is stored in no key.
  const WindowSteps tools{"TAVO:CONVOTROS",
                          {"accept Todos", "type ?GLO:CLASE_M Visualizar\naccept Todos\nclose"}};
  const WindowSteps editor{
      "TAVO:BRWINI",
      {"accept Insertar\ntype ?QTX:LINE Nueva=1\naccept Aceptar", "accept \"Aceptar Cambios\""}};
  const Outputs outputs{
      {"C:\\DLL\\filcfil.bat", "C:\\DLL\\filcscn.bat", "C:\\APLIC\\Zul.Ini"}, {"ZUL.INI"}, {}};
  auto runs = expectEachWritesItsOwn(prepare, outputs,
                                     {"GLO:PATH=C:\\APLIC\\EMP01\\", "GLO:PATHDLL=C:\\DLL\\"},
                                     tools, editor, {{&tools, &editor}});
  ASSERT_EQ(runs.size(), 1u);
  const Written& w = runs[0].written;
  EXPECT_EQ(w.at("ZUL.INI [MODELOS]"), "[MODELOS]\r\nOfiles=C:\\APLIC\\O_files.cla\r\n");
  EXPECT_NE(w.at("C:\\DLL\\filcfil.bat").find(" CFIL S=C:\\APLIC\\O_files.cla "),
            std::string::npos);
  EXPECT_EQ(w.at("C:\\APLIC\\Zul.Ini"), "[Suite]\r\nRuta=C:\\APLIC\\\r\nNueva=1\r\n");
}

TEST(WindowsAtOnce, TwoIniEditors) {
  auto prepare = [](SuiteFolder& suite) {
    suite.writeOnC("C:\\APLIC\\Zul.Ini", "[Suite]\r\nRuta=C:\\APLIC\\\r\n");
    suite.writeOnC("C:\\T\\otro.ini", "[Otro]\r\na=1\r\n");
  };
  const WindowSteps first{
      "TAVO:BRWINI",
      {"select ?GLO:QTX 2\naccept Cambiar\ntype ?QTX:LINE Ruta=C:\\\naccept Aceptar",
       "accept \"Aceptar Cambios\""}};
  const WindowSteps second{"TAVO:BRWINI",
                           {"choose C:\\T\\otro.ini\naccept ?LookupFile\naccept Insertar\n"
                            "type ?QTX:LINE b=2\naccept Aceptar",
                            "accept \"Aceptar Cambios\""}};
  const Outputs outputs{{"C:\\APLIC\\Zul.Ini", "C:\\T\\otro.ini"}, {}, {}};
  auto runs = expectEachWritesItsOwn(prepare, outputs, {"GLO:PATH=C:\\APLIC\\EMP01\\"}, first,
                                     second, {{&first, &second}});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].written.at("C:\\APLIC\\Zul.Ini"), "[Suite]\r\nRuta=C:\\\r\n");
  EXPECT_EQ(runs[0].written.at("C:\\T\\otro.ini"), "[Otro]\r\na=1\r\nb=2\r\n");
}

TEST(WindowsAtOnce, TwoImports) {
  auto prepare = [](SuiteFolder& suite) {
    for (const char* name : {"a", "b"}) {
      // One employee a file: the code at column 1, the surname at 13, 559 columns.
      std::string line = at(at(std::string("  ") + name + "1", 13, "APELLIDO "), 559, "");
      line.resize(559, ' ');
      suite.writeOnC(std::string("C:\\IMP\\") + name + ".txt", line + "\r\n");
    }
  };
  // Ticking a box redisplays the window before "Aceptar" takes what it shows.
  auto import = [](const char* file) {
    return WindowSteps{"TAVO:IMPINI",
                       {std::string("type ?GLO:ARHIMP Funcionarios\ntype ?GLO:OUPUT ") + file +
                            "\ncheck ?LOC:BORRA 0",
                        "check ?LOC:PROCOMPARTE 0\naccept ?Button2"}};
  };
  WindowSteps first = import("C:\\IMP\\a.txt");
  WindowSteps second = import("C:\\IMP\\b.txt");
  const Outputs outputs{{}, {}, {&store::layoutOf<store::EmpRecord>().table()}};
  auto runs = expectEachWritesItsOwn(prepare, outputs, {}, first, second, {{&first, &second}});
  ASSERT_EQ(runs.size(), 1u);
  for (const char* code : {"a1", "b1"}) {
    auto row = runs[0].written.lower_bound(std::string("added row emp ") + code + "|APELLIDO|");
    ASSERT_NE(row, runs[0].written.end());
    EXPECT_TRUE(row->first.starts_with(std::string("added row emp ") + code + "|APELLIDO|"));
  }
}

TEST(WindowsAtOnce, TheCalendarGenerationAndTheCountersUpdate) {
  const WindowSteps counters{"TAVO:GENCNS", {"accept ?Button2"}};
  // The calendar's bar shows its own progress after the counters ran theirs.
  const WindowSteps calendar{"TAVO:WINGENCPR",
                             {"type ?LOC:FCHINIGEN 01.01.2001\ntype ?LOC:FCHFNLGEN 31.03.2001",
                              "check ?LOC:GENPRDCNT 1\nshow ?GLO:TREG\naccept ?OkButton"}};
  const Outputs outputs{
      {},
      {},
      {&store::layoutOf<store::CaiRecord>().table(), &store::layoutOf<store::CpcRecord>().table(),
       &store::layoutOf<store::GcssRecord>().table()}};
  auto runs = expectEachWritesItsOwn([](SuiteFolder&) {}, outputs, {}, counters, calendar,
                                     {{&counters, &calendar}});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].host.has("control ?GLO:TREG value \"0\" visible 1 enabled 1"))
      << runs[0].host.transcript;
  std::size_t periods = 0;
  for (const auto& [what, text] : runs[0].written) periods += what.starts_with("added row cai ");
  EXPECT_EQ(periods, 3u);
  EXPECT_EQ(runs[0].written.size(), 3u + 3u + 2u) << "three periods twice, the counter changed";
}

TEST(WindowsAtOnce, AWindowOpensWithItsDescriptionAndProgressCleared) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start TAVO:GENCNS\naccept ?Button2\nvalue GLO:TREG\n"
      "start TAVO:IMPINI\nshow ?GLO:DESPROC\nshow ?GLO:TREG\nclose\n"
      "start TAVO:GENCNS\nshow ?GLO:DESPROC\nshow ?GLO:TREG\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  // The scan left the suite's progress where it stopped: 40 of the 56 movements are company 01's.
  EXPECT_TRUE(run.has("value GLO:TREG \"71\"")) << run.transcript;
  EXPECT_EQ(run.lines("control "),
            (std::vector<std::string>{"control ?GLO:DESPROC value \"\" visible 1 enabled 1",
                                      "control ?GLO:TREG value \"0\" visible 1 enabled 1",
                                      "control ?GLO:DESPROC value \"\" visible 1 enabled 1",
                                      "control ?GLO:TREG value \"0\" visible 1 enabled 1"}));
}

TEST(WindowsAtOnce, TheSecurityDefinitionKeepsTheProcedureItWasAskedFor) {
  struct Case {
    const char* start;
    const char* procedure;
    const char* row;  // of the secured controls
    const char* stored;
  };
  // "?Close" is a secured control of both Tavo:InstARH and Tavo:GenCNS.
  const Case cases[] = {
      {"PELUX:TREEAPP", "Pelux:TreeApp", "1", "SUITE|PELUX:TREEAPP|ADM|?Button1|1|"},
      {"TAVO:INSTARH", "Tavo:InstARH", "10", "SUITE|TAVO:INSTARH|ADM|?Close|1|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    SuiteFolder suite;
    const std::string at = std::string("@Zul:Zul045 ");
    HostRun run =
        suite.run(std::string("start ") + c.start + "\nanswer Yes\nkey Alt+F12\n" +
                  "start TAVO:GENCNS\n" + at + "show ?ZUL:PROCESO\n" + at + "select ?QSCC " +
                  c.row + "\n" + at + "type ?LOC:NOEJEC 1\n" + at + "accept Guardar\n" + at +
                  "close\n@Tavo:GenCNS close\n@" + c.procedure + " close\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
    EXPECT_TRUE(run.has(std::string("control ?ZUL:PROCESO value \"") + c.procedure +
                        "\" visible 1 enabled 1"))
        << run.transcript;
    std::vector<std::string> stored;
    suite.withDatabase([&](store::Connection& connection) {
      stored = tableRows(connection, store::layoutOf<store::ZscRecord>().table());
    });
    EXPECT_EQ(stored, std::vector<std::string>{c.stored});
  }
}

TEST(WindowsAtOnce, AStepAsideTreeTakesNothingUntilTheHostShowsItAgain) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start PELUX:TREEAPP\naccept ?BUTTON4\n"
      "type ?LOC:FIND Ayuda\naccept ?BUTTON7\nselect ?LIST1 2\ncheck ?LOC:EXACT 1\n"
      "key Alt+F11\nclose\nshow ?LOC:EXACT\n"
      "post 99999\ncheck ?LOC:EXACT 1\nshow ?LOC:EXACT\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_EQ(run.lines("refused "),
            (std::vector<std::string>{
                "refused type ?LOC:FIND hidden", "refused accept ?BUTTON7 hidden",
                "refused select ?LIST1 hidden", "refused check ?LOC:EXACT hidden",
                "refused key Alt+F11 hidden", "refused close Pelux:TreeApp hidden"}));
  EXPECT_EQ(run.lines("control ?LOC:EXACT "),
            (std::vector<std::string>{"control ?LOC:EXACT value \"0\" visible 1 enabled 1",
                                      "control ?LOC:EXACT value \"1\" visible 1 enabled 1"}));
  EXPECT_TRUE(run.has("window Pelux:TreeApp shown"));
  EXPECT_TRUE(run.has("close Pelux:TreeApp response 2"));
}

}  // namespace
}  // namespace tavo::test
