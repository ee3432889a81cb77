// The host, the runtime and the suite stand-ins end to end: a browse of the sample suite, and the
// host's answers to bad settings, databases and scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/outside_sql.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// Runs the host and judges it from outside: by exit code, transcript lines, error text and the
// files left in the folder. Each test, and each row of the bad-input table, gets its own
// SuiteFolder, so state passes only between runs inside one test. Scripts the host can carry out
// must end with 0; bad settings, databases or scripts with 1. Refusals are also checked for what
// they leave behind, since a refused database has to stay as it was. Against a server, checks on
// the bytes of suite.db are skipped or replaced by queries.
TEST(Foundation, TheRegistryBrowseListsTheSampleSuitesRecordsOfTheCurrentCompany) {
  SuiteFolder suite;
  HostRun run = suite.run("start TUSBE:BRWARH\nshow ?QARH\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  auto rows = run.lines("row ");
  // Stops here on a wrong count, because rows[0] and rows[2] below are read without a bounds
  // check.
  ASSERT_EQ(rows.size(), 8u) << run.transcript;
  std::string here = "Z:" + std::string(suite.path());
  // The suite shows its folder as a path on drive Z: with backslashes: /tmp/s becomes Z:\tmp\s,
  // and the first row then ends in \EMP01\ART.
  for (auto& c : here) c = c == '/' ? '\\' : c;
  EXPECT_EQ(rows[0], "row 1 \"ART\" \"" + here + "\\EMP01\\ART\"");
  EXPECT_EQ(rows[2], "row 3 \"CAI\" \"" + here + "\\EMP01\\\"");
  EXPECT_TRUE(run.has("open Tusbe:BrwARH \"Archivos Instalados\""));
  EXPECT_TRUE(run.has("close Tusbe:BrwARH response 2"));
  // Another company sees its own records only.
  HostRun other = suite.run("set GLO:COMPANIA 02\nstart TUSBE:BRWARH\nshow ?QARH\nclose\n");
  ASSERT_EQ(other.exitCode, 0) << other;
  // The blank after the 1 keeps row 10 and later out of the match; at(0) throws when no row came,
  // which fails the test instead of reading past the end.
  EXPECT_EQ(other.lines("row 1 ").at(0), "row 1 \"ART\" \"" + here + "\\EMP02\\ART\"");
}

// One way to go wrong. Each case sets just one of settings, database and script to something bad,
// so the message can only come from that.
struct BadInput {
  const char* what;
  const char* settings;  // tavo-host.ini, or null for the fixture's
  const char* database;  // bytes of suite.db before the run, or null
  const char* script;
  const char* message;  // part of the one error line
};

TEST(Foundation, BadInputGivesOneClearMessageAndExitsNonZero) {
  const BadInput cases[] = {
      {"a key outside any section", "Database=x.db\n", nullptr, "", "fuera de toda sección"},
      {"an unknown section", "[Suite]\n[Otra]\n", nullptr, "", "sección desconocida [Otra]"},
      {"a line that is no key", "[Suite]\nsin igual\n", nullptr, "", "línea 2"},
      {"a bad drive", "[Drives]\nCC=/x\n", nullptr, "", "no es una letra de unidad"},
      {"a relative drive folder", "[Drives]\nC=x\n", nullptr, "", "carpeta absoluta"},
      {"an unknown value", "[Values]\nGLO:NADA=1\n", nullptr, "",
       "línea 2: valor compartido desconocido GLO:NADA"},
      {"a missing module", "[Suite]\nModule=nada.so\n", nullptr, "", "nada.so"},
      {"a database that is not one", nullptr, "esto no es sqlite, es texto plano de prueba", "",
       "suite.db"},
      {"an unknown command", nullptr, nullptr, "start TUSBE:BRWARH\nbrincar\n",
       "línea 2: orden desconocida 'brincar'"},
      {"an unknown window", nullptr, nullptr, "@Tavo:Nada close\n", "Tavo:Nada"},
      {"no window at all", nullptr, nullptr, "close\n", "no hay ninguna ventana abierta"},
      {"an unknown control", nullptr, nullptr, "start TUSBE:BRWARH\naccept ?Nada\nclose\n",
       "no tiene el control ?Nada"},
      {"an unknown procedure", nullptr, nullptr, "start TAVO:NADA\n", "TAVO:NADA"},
      {"an unanswered message box", nullptr, nullptr, "start TAVO:INSTARH\nkey Alt+F12\nclose\n",
       "quedó sin respuesta"},
      {"an answer nobody took", nullptr, nullptr, "answer OK\n", "ningún diálogo tomó"},
      {"a window left open", nullptr, nullptr, "start TUSBE:BRWARH\n", "ventanas abiertas"},
  };
  for (const auto& c : cases) {
    // The bytes of a file mean nothing to a server.
    if (c.database && testsOnServer()) continue;
    // A new folder for each case: a suite.db found afterwards was made by this very run.
    SuiteFolder suite;
    if (c.settings) suite.write("tavo-host.ini", c.settings);
    if (c.database) suite.write("suite.db", c.database);
    HostRun run = suite.run(c.script);
    EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.transcript << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    // Exactly one line end means one message, with no follow-up errors after the first.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.what << run.errors;
    // Settings that stop the host leave no database behind; a foreign one stays as it was.
    if (c.settings) {
      EXPECT_FALSE(suite.exists("suite.db")) << c.what;
    }
    if (c.database) {
      // The case's bytes are a C string, so they must hold no NUL or the comparison would stop
      // short.
      EXPECT_EQ(suite.read("suite.db"), c.database) << c.what;
    }
  }
}

TEST(Foundation, ADesktopWithoutADisplayStopsBeforeItMakesAnything) {
  SuiteFolder suite;
  // The three variables are removed so that the result does not depend on the desktop running the
  // tests. Both output streams go to salida.txt, since the message may be on either. The paths
  // stand in single quotes and must not contain one.
  std::string command = "cd '" + suite.path() +
                        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                        binFolder() + "/tavo-host' >salida.txt 2>&1";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code; WEXITSTATUS means something only after
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // A build without the Qt backend has no desktop at all, and says that instead.
  std::string said = suite.read("salida.txt");
  EXPECT_TRUE(said.find("no hay pantalla") != std::string::npos ||
              said.find("no tiene ventanas") != std::string::npos)
      << said;
  // The display has to be checked before the database is opened, or a failed start would leave a
  // new file.
  EXPECT_FALSE(suite.exists("suite.db"));
}

TEST(Foundation, AReadOnlyDatabaseIsRefusedAndNeverWritten) {
  if (testsOnServer()) GTEST_SKIP() << "the embedded engine's file";
  SuiteFolder suite;
  // An empty script is a valid run and creates the database whose permissions are changed next.
  ASSERT_EQ(suite.run("").exitCode, 0);
  std::filesystem::permissions(suite.at("suite.db"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read);
  std::string before = suite.read("suite.db");
  HostRun run = suite.run("start TAVO:GENCNS\naccept ?Button2\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "tavo-host: la base de datos '" + suite.at("suite.db") +
                            "' es de solo lectura: la suite no podría guardar nada en ella\n");
  EXPECT_EQ(suite.read("suite.db"), before);
  // SQLite puts these side files next to a database it uses in WAL mode; finding one would show
  // that the host had started to work in the file before refusing it.
  EXPECT_FALSE(suite.exists("suite.db-wal"));
  EXPECT_FALSE(suite.exists("suite.db-shm"));
}

TEST(Foundation, SettingsWithAByteOrderMarkMayGiveTheModulesOwnValue) {
  SuiteFolder suite;
  // The section header follows the mark directly, so a reader that kept the three bytes would not
  // recognise [Suite]. The lines also end in CR LF, and the value's last backslash must survive
  // next to the line end.
  suite.write("tavo-host.ini",
              "\xEF\xBB\xBF[Suite]\r\nLauncher=record\r\nSampleFiles=0\r\n[Values]\r\n"
              "GLO:PTHTAO=C:\\ENTRADA\\\r\n");
  HostRun run = suite.run("value GLO:PTHTAO\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_TRUE(run.has("value GLO:PTHTAO \"C:\\ENTRADA\\\"")) << run.transcript;
}

TEST(Foundation, ADatabaseOfAnotherSchemaIsRefusedAndLeftAlone) {
  SuiteFolder suite;
  ASSERT_TRUE(
      suite.outsideExec("CREATE TABLE clientes(nombre TEXT); INSERT INTO clientes VALUES('x')"));
  // A server has no file to compare; there the list of tables further down takes its place.
  std::string before = testsOnServer() ? "" : suite.read("suite.db");
  HostRun run = suite.run("start TUSBE:BRWARH\nclose\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find(testsOnServer() ? store::shownLocation(suite.database()) : "suite.db"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("no es de la suite"), std::string::npos) << run.errors;
  // An empty transcript shows that the database was refused before the script's first command.
  EXPECT_EQ(run.transcript, "");
  if (testsOnServer()) {
    // Still the one foreign table: the host added none of its own before it refused.
    EXPECT_EQ(suite.outsideRows("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"),
              std::vector<std::string>{"clientes"});
  } else {
    EXPECT_EQ(suite.read("suite.db"), before);
  }
  EXPECT_EQ(suite.outsideRows("SELECT nombre FROM clientes"), std::vector<std::string>{"x"});
}

TEST(Foundation, AnAnswerGivenWhileTheMessageWaitsReachesIt) {
  SuiteFolder suite;
  for (int i = 0; i < 10; ++i) {
    // Here the answer follows the key, so the message is already waiting when it is given;
    // elsewhere the answer is queued first. The run is repeated because the outcome could depend
    // on timing.
    HostRun run = suite.run("start TAVO:GENCNS\nkey Alt+F12\nanswer Cancel\nclose\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.lines("message ").size(), 1u);
  }
}

TEST(Foundation, AWrongScriptLineStopsTheRunBeforeAnythingOfItRan) {
  SuiteFolder suite;
  // The third line lacks its procedure. The two good lines before it must leave no trace, so the
  // whole script has to be checked before any of it runs.
  HostRun run = suite.run("start TUSBE:BRWARH\nclose\nstart\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.transcript, "") << run.transcript;
}

TEST(Foundation, HiddenControlsAndUnalertedKeysAreRefusedNotErrors) {
  SuiteFolder suite;
  // A warehouse browse not opened for selection hides its "Seleccionar".
  HostRun browse = suite.run("start FANU1:SLCBDG\naccept Seleccionar\nkey Alt+F11\nclose\n");
  ASSERT_EQ(browse.exitCode, 0) << browse;
  EXPECT_TRUE(browse.has("refused accept Seleccionar hidden")) << browse.transcript;
  EXPECT_TRUE(browse.has("refused key Alt+F11 not alerted")) << browse.transcript;
}

}  // namespace
}  // namespace tavo::test
