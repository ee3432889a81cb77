// The frame every window procedure shares, through scripts on the module's real windows: the
// access check, the control security, the help key and the security-definition key.
#include <gtest/gtest.h>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// Checks what the window procedures have in common: who may open them, which controls a group
// sees, what the help key shows and how security is defined from the window itself. The helpers
// put rows straight into the access and security tables through withDatabase; the host then reads
// them when a script starts a procedure, and the transcript tells what came of it. Rows stay in
// the SuiteFolder between runs, so a test can compare the same script before and after a change.
// The last test opens no window and calls O_VERVRF on registered file declarations.
struct Procedure {
  const char* exportName;
  const char* procedureName;
};

// Each of these is started by a user who was granted TAVO:INSTARH alone; an entry added here is
// therefore expected to be refused.
const Procedure kProcedures[] = {
    {"TAVO:CONVOTROS", "Tavo:CONVotros"}, {"TAVO:IMPINI", "Tavo:ImpIni"},
    {"TAVO:INSTARH", "Tavo:InstARH"},     {"TAVO:INSTAPL", "Tavo:InstAPL"},
    {"TAVO:GENCNS", "Tavo:GenCNS"},       {"TAVO:WINGENCPR", "Tavo:WinGenCPR"},
    {"TAVO:FRMINI", "Tavo:FrmINI"},       {"TAVO:BRWINI", "Tavo:BrwINI"},
    {"PELUX:TREEAPP", "Pelux:TreeApp"},
};

// Creates a user in a group and allows the listed procedures, one access row each. The user's name
// fills the first two fields of the user row. With an empty list the user exists but may open
// nothing.
void grant(store::Connection& c, const char* user, const char* group,
           const std::vector<const char*>& procedures) {
  store::Row row;
  store::layoutOf<store::ZusRecord>().toRow({user, user, group}, row);
  c.insert(store::layoutOf<store::ZusRecord>().table(), row);
  for (const char* p : procedures) {
    store::layoutOf<store::ZacRecord>().toRow({"SUITE", user, p}, row);
    c.insert(store::layoutOf<store::ZacRecord>().table(), row);
  }
}

// Adds a rule for one control and one group. With noejec "1" it applies at every opening: ver "D"
// or "d" disables the control, anything else hides it. With "2" it applies only when a record is
// being changed, and a blank ver then does nothing. No rule counts until the procedure's switch is
// "1". The default group is the one the scripts run under when they set no user.
void secure(store::Connection& c, const char* procedure, const char* control, const char* noejec,
            const char* ver, const char* group = "ADM") {
  store::Row row;
  store::layoutOf<store::ZscRecord>().toRow({"SUITE", procedure, group, control, noejec, ver}, row);
  c.insert(store::layoutOf<store::ZscRecord>().table(), row);
}

// Turns the control rules of one procedure on with "1". It inserts and does not update, so call it
// once for a procedure in a folder.
void securitySwitch(store::Connection& c, const char* procedure, const char* value) {
  store::Row row;
  store::layoutOf<store::ZspRecord>().toRow({"SUITE", procedure, value}, row);
  c.insert(store::layoutOf<store::ZspRecord>().table(), row);
}

TEST(Frame, AUserTheAccessTablesRefuseNeverSeesTheWindow) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection& c) { grant(c, "ANA", "OPE", {"TAVO:INSTARH"}); });
  for (const auto& p : kProcedures) {
    bool granted = std::string(p.exportName) == "TAVO:INSTARH";
    // Only the granted procedure gets a close: after a refusal no window is open, and closing none
    // would itself end the run with an error.
    HostRun run = suite.run(std::string("set ZUL:USUARIO ANA\nstart ") + p.exportName + "\n" +
                            (granted ? "close\n" : ""));
    EXPECT_EQ(run.exitCode, 0) << p.exportName << run.errors;
    // The two sides agree in both directions: an open line must be there for the granted procedure
    // and must be absent for the others.
    EXPECT_EQ(run.lines("open ").empty(), !granted) << p.exportName << "\n" << run.transcript;
    if (granted) continue;
    // The start is still recorded, so a refusal can be told from a command that never ran.
    EXPECT_EQ(run.lines("start ").size(), 1u) << run.transcript;
    EXPECT_TRUE(run.lines("close ").empty()) << run.transcript;
  }
  // An unknown user is refused everything, even with the sample's grant to every procedure.
  HostRun unknown = suite.run("set ZUL:USUARIO NADIE\nstart TAVO:GENCNS\n");
  EXPECT_EQ(unknown.exitCode, 0) << unknown;
  EXPECT_TRUE(unknown.lines("open ").empty()) << unknown.transcript;
}

TEST(Frame, TheBrowsesOfTheSiblingLibrariesAskTheAccessTablesToo) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection& c) { grant(c, "ANA", "OPE", {"WIRA:CONFIG"}); });
  for (const char* browse : {"TUSBE:BRWARH", "WIRA:CONFIG", "KOP:BRWTHY"}) {
    // One grant among three libraries: the other two browses must stay shut, which shows that each
    // asks for its own name.
    bool granted = std::string(browse) == "WIRA:CONFIG";
    HostRun run = suite.run(std::string("set ZUL:USUARIO ANA\nstart ") + browse + "\n" +
                            (granted ? "close\n" : ""));
    EXPECT_EQ(run.exitCode, 0) << browse << run.errors;
    EXPECT_EQ(run.lines("open ").empty(), !granted) << browse << "\n" << run.transcript;
  }
}

TEST(Frame, ControlSecurityHidesOrDisablesOnlyWhenTheProcedureSwitchIsOne) {
  SuiteFolder suite;
  // TAVO:INSTARH gets its rules now but its switch only before the second run, so the first run
  // shows that rules alone change nothing. TAVO:GENCNS has its switch from the start.
  suite.withDatabase([](store::Connection& c) {
    secure(c, "TAVO:INSTARH", "?Button4", "1", "d");       // disabled
    secure(c, "TAVO:INSTARH", "?LookupFile", "1", "");     // hidden
    secure(c, "TAVO:INSTARH", "?Button5", "1", "X");       // hidden: only D disables
    secure(c, "TAVO:INSTARH", "?Glo:PathCia", "2", "D");   // disabled on a change request only
    secure(c, "TAVO:INSTARH", "?Close", "1", "D", "OPE");  // another group's
    secure(c, "TAVO:GENCNS", "?Button2", "2", "D");
    secure(c, "TAVO:GENCNS", "?Close", "2", " ");  // blank kind: never disabled
    securitySwitch(c, "TAVO:GENCNS", "1");
  });
  const char* show =
      "show ?Button4\nshow ?LookupFile\nshow ?Button5\nshow ?Glo:PathCia\nshow ?Close\nclose\n";
  HostRun off = suite.run(std::string("start TAVO:INSTARH\n") + show);
  ASSERT_EQ(off.exitCode, 0) << off;
  for (const auto& line : off.lines("control ")) {
    EXPECT_NE(line.find("visible 1 enabled 1"), std::string::npos) << line;
  }

  suite.withDatabase([](store::Connection& c) { securitySwitch(c, "TAVO:INSTARH", "1"); });
  HostRun on = suite.run(std::string("start TAVO:INSTARH\n") + show);
  ASSERT_EQ(on.exitCode, 0) << on;
  // Disabling and hiding are separate: a disabled control stays visible, and a hidden one is still
  // reported as enabled.
  EXPECT_TRUE(on.has("control ?Button4 value \"Verificar\" visible 1 enabled 0")) << on.transcript;
  EXPECT_TRUE(on.has("control ?LookupFile value \"...\" visible 0 enabled 1")) << on.transcript;
  EXPECT_TRUE(on.has("control ?Button5 value \"Anterior\" visible 0 enabled 1")) << on.transcript;
  // The rule for this control has mode "2", and this opening changes no record.
  EXPECT_NE(on.lines("control ?Glo:PathCia").at(0).find("visible 1 enabled 1"), std::string::npos)
      << on.transcript;
  // The rule is for group OPE while this run belongs to ADM, so the button is left as it was.
  EXPECT_NE(on.lines("control ?Close").at(0).find("visible 1 enabled 1"), std::string::npos);

  // Mode "2" disables only when the window was opened to change a record.
  const char* gencns = "show ?Button2\nshow ?Close\nclose\n";
  HostRun plain = suite.run(std::string("start TAVO:GENCNS\n") + gencns);
  EXPECT_TRUE(plain.has("control ?Button2 value \"Aceptar\" visible 1 enabled 1"))
      << plain.transcript;
  // The 2 after the procedure opens the window as a change request; the plain start above is the
  // same script without it.
  HostRun change = suite.run(std::string("start TAVO:GENCNS 2\n") + gencns);
  EXPECT_TRUE(change.has("control ?Button2 value \"Aceptar\" visible 1 enabled 0"))
      << change.transcript;
  EXPECT_TRUE(change.has("control ?Close value \"Cancelar\" visible 1 enabled 1"))
      << change.transcript;
}

TEST(Frame, AltF11AsksForTheHelpOfTheProcedure) {
  SuiteFolder suite;
  // The help file is named after the procedure with the colon turned into an underscore,
  // Pelux:TreeApp to Pelux_TreeApp.txt. Its bytes are Windows-1252: \xE1 is the letter á, which
  // the transcript gives in UTF-8.
  suite.write("AYUDA/Pelux_TreeApp.txt", "El \xE1rbol de asistentes\r\nElija una fila\r\n");
  // Two closes for each procedure: the first shuts the help window, the second the window that
  // asked for it.
  HostRun run = suite.run(
      "start PELUX:TREEAPP\nkey Alt+F11\nshow ?LOC:TEXTO\nclose\nclose\n"
      "start TAVO:GENCNS\nkey Alt+F11\nshow ?LOC:TEXTO\nclose\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  // Titled with the caption of the window asking; the whole text in one view.
  EXPECT_TRUE(run.has("open Zul:Ayuda \"Ayuda: Asistente\"")) << run.transcript;
  EXPECT_TRUE(
      run.has("control ?LOC:TEXTO value \"El árbol de asistentes\\nElija una fila\" "
              "visible 1 enabled 1"))
      << run.transcript;
  // No file exists for this procedure, yet the help window opens all the same and names the
  // missing topic.
  EXPECT_TRUE(run.has("open Zul:Ayuda \"Ayuda: Actualizar Consecutivos\"")) << run.transcript;
  EXPECT_TRUE(
      run.has("control ?LOC:TEXTO value \"No hay ayuda para el tema Tavo_GenCNS\" "
              "visible 1 enabled 1"))
      << run.transcript;
}

TEST(Frame, AltF12AsksAndOpensTheSecurityDefinitionOnlyWhenAllowed) {
  // The value ends in a blank, which the caption expected below does not show.
  SuiteFolder suite({"ZUL:CNFOPCION=5.2 "});
  suite.withDatabase([](store::Connection& c) { grant(c, "ANA", "OPE", {"TAVO:GENCNS"}); });
  // Each answer is queued before the key that raises the question. After Yes the security window
  // is open, so the first close shuts that one and the last close the procedure's own.
  HostRun yes = suite.run(
      "start TAVO:GENCNS\nanswer Yes\nkey Alt+F12\nshow ?QSCC\nclose\nanswer Cancel\n"
      "key Alt+F12\nclose\n");
  ASSERT_EQ(yes.exitCode, 0) << yes.errors << yes.transcript;
  const std::string question =
      "message \"Define Seguridad en tavo| para el Procedimiento :| ? Tavo:GenCNS\" caption "
      "\"TAVO VERSION 5.2\" icon information buttons Yes,Cancel -> ";
  EXPECT_TRUE(yes.has(question + "Yes")) << yes.transcript;
  EXPECT_TRUE(yes.has(question + "Cancel")) << yes.transcript;
  // Two questions but one window: Cancel must not open it.
  EXPECT_EQ(yes.lines("open Zul:Zul045").size(), 1u) << yes.transcript;
  // The security window lists every secured control, in order.
  EXPECT_TRUE(yes.has("row 1 \"?Button2\" \"\" \"\"")) << yes.transcript;
  EXPECT_TRUE(yes.has("row 2 \"?Close\" \"\" \"\"")) << yes.transcript;

  // ANA may open TAVO:GENCNS but has no grant for the security window. She is still asked, and her
  // Yes opens nothing without being an error.
  HostRun refused =
      suite.run("set ZUL:USUARIO ANA\nstart TAVO:GENCNS\nanswer Yes\nkey Alt+F12\nclose\n");
  ASSERT_EQ(refused.exitCode, 0) << refused;
  EXPECT_TRUE(refused.has(question + "Yes")) << refused.transcript;
  EXPECT_TRUE(refused.lines("open Zul:Zul045").empty()) << refused.transcript;
}

TEST(Frame, TheSecurityDefinitionStoresWhatTheNextOpeningApplies) {
  SuiteFolder suite;
  // Without the switch the rule saved below would be stored but never applied.
  suite.withDatabase([](store::Connection& c) { securitySwitch(c, "TAVO:GENCNS", "1"); });
  // Row 1 of the list is ?Button2. The script stores mode 1 with D for it, returns to the window
  // that was open all along, then opens the procedure again; ?Button2 is shown once in each.
  HostRun define = suite.run(
      "start TAVO:GENCNS\nanswer Yes\nkey Alt+F12\nselect ?QSCC 1\ntype ?LOC:NOEJEC 1\n"
      "type ?LOC:VER D\naccept Guardar\nclose\nshow ?Button2\nclose\n"
      "start TAVO:GENCNS\nshow ?Button2\nclose\n");
  ASSERT_EQ(define.exitCode, 0) << define.errors << define.transcript;
  auto shown = define.lines("control ?Button2");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("enabled 1"), std::string::npos) << "the open window is not changed";
  EXPECT_NE(shown[1].find("enabled 0"), std::string::npos) << define.transcript;
}

// A name passed to O_VERVRF and the answer expected: "1" when the registered declaration names the
// CLARION driver, otherwise "0".
struct DriverCase {
  const char* name;
  const char* result;
};

TEST(DriverCheck, AnswersFromTheRegisteredFilesDeclaration) {
  SuiteFolder suite;
  suite.withDatabase([](store::Connection& c) {
    store::Row row;
    // CUENTA has exactly six characters, so the call with CUENTAS1, cut to six, finds it. The ODBC
    // row carries CLARION as its owner to catch a search through the whole declaration.
    for (const store::VrfRecord& r :
         {store::VrfRecord{"LOWER", "x", "driver('clarion'),pre(low)"},
          store::VrfRecord{"CUENTA", "x", "DRIVER('CLARION'),PRE(CTA)"},
          store::VrfRecord{"ODBC", "x", "DRIVER('ODBC'),OWNER('CLARION')"}}) {
      store::layoutOf<store::VrfRecord>().toRow(r, row);
      c.insert(store::layoutOf<store::VrfRecord>().table(), row);
    }
  });
  const DriverCase cases[] = {
      {"CUE", "1"},       // DRIVER('CLARION'),PRE(CUE),CREATE in the sample
      {"TER", "0"},       // another driver
      {"LOWER", "1"},     // the match ignores case
      {"NADA", "0"},      // not registered
      {"CUENTAS1", "1"},  // looked up by its first six characters
      {"ODBC", "0"},      // "CLARION" elsewhere in the declaration is no driver
      {"\"\"", "0"},      // a blank name
  };
  std::string script;
  // One call for each case in the table's order, so that calls[i] belongs to cases[i] below.
  for (const auto& c : cases) script += std::string("call O_VERVRF ") + c.name + "\n";
  HostRun run = suite.run(script);
  ASSERT_EQ(run.exitCode, 0) << run;
  auto calls = run.lines("call ");
  ASSERT_EQ(calls.size(), std::size(cases));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The script needs the two quotes to pass a blank name, but the transcript prints the name
    // itself, leaving two blanks before the arrow.
    std::string name = std::string(cases[i].name) == "\"\"" ? "" : cases[i].name;
    EXPECT_EQ(calls[i], "call O_VERVRF " + name + " -> " + cases[i].result);
  }
}

}  // namespace
}  // namespace tavo::test
