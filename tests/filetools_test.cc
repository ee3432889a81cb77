// The data-file tools end to end: the list the registry gives, the marks, and the batch file of
// utility commands each process writes and starts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// A suite whose company 03 has its own registry records around C:\DAT\, batch files going to
// C:\DLL\ and the structure source saved as C:\APP\O_files.cla.
class DataFileTools : public ::testing::Test {
 protected:
  explicit DataFileTools(const std::vector<std::string>& values = {"GLO:COMPANIA=03",
                                                                   "GLO:PATHDLL=C:\\DLL\\"})
      : suite(values) {
    suite.makeFolder("c/DLL");
    // The window takes its structure source from Ofiles, which is how C:\APP\O_files.cla gets into
    // the S= argument of the CFIL lines. Tests that check what leaving the window stores compare
    // this whole text, so a change here changes their expectations too.
    suite.write("ZUL.INI", "[MODELOS]\r\nOfiles=C:\\APP\\O_files.cla\r\n");
  }

  // Registry records: {company, application, name, location}.
  void registry(const std::vector<std::vector<std::string>>& records) {
    // The ASSERT inside leaves only the lambda, not the test: after a refused record the test goes
    // on with a shorter registry, and later mismatches follow from that first failure. Each record
    // must have four fields, since r[3] is read without a check.
    suite.withDatabase([&](store::Connection&) {
      store::File<store::ArhRecord> arh;
      for (const auto& r : records) {
        ASSERT_EQ(arh.add({r[0], r[1], r[2], r[3]}), store::Status::kOk) << arh.lastError();
      }
    });
  }

  // Uses EXPECT rather than ASSERT because the function returns a value. The run is handed back
  // even when the exit code is wrong, so the caller's own checks still report.
  HostRun run(const std::string& script) {
    HostRun r = suite.run(script);
    EXPECT_EQ(r.exitCode, 0) << r.errors << r.transcript;
    return r;
  }

  std::string batch(const std::string& name) const { return suite.readOnC("C:\\DLL\\" + name); }

  SuiteFolder suite;
};

// Ends every line with CR LF, the last one included: {"a", "b"} gives "a\r\nb\r\n", and an empty
// list gives "". Comparing with the result therefore also checks line endings and that nothing
// follows the last line.
std::string lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

TEST_F(DataFileTools, ListsTheClarionFilesOfTheCompanyAndWritesTheirStructureLines) {
  // Just the first record qualifies. TER's location is a bare folder with no file name, the third
  // record belongs to another application and the fourth to company 04.
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"},
            {"03", "SUITE", "TER", "C:\\DAT\\"},
            {"03", "OTRA", "ART", "C:\\DAT\\ART"},
            {"04", "SUITE", "ART", "C:\\DAT\\ART"}});
  HostRun r = run("start TAVO:CONVOTROS\nshow ?QBR\naccept Todos\nclose\n");
  // Comparing the whole list of rows shows that the other three records are absent, not merely
  // that CUE is there. The stored location has no extension; ".dat" is added for the list.
  EXPECT_EQ(r.lines("row "), std::vector<std::string>{"row 1 \"CUE\" \"C:\\DAT\\CUE.dat\""});
  // No process type is chosen in the script, so this is the one the window starts with. An entry
  // gives two lines: the conversion first, then the deletion of the old key files, whose pattern
  // replaces ".dat" with ".k*".
  EXPECT_EQ(batch("filcfil.bat"),
            "if exist C:\\DAT\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE I=C:\\DAT\\CUE.dat "
            "O=C:\\DAT\\CUE.dat\r\n"
            "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*\r\n");
  EXPECT_TRUE(r.has("exec C:\\DLL\\filcfil.bat")) << r.transcript;
  EXPECT_TRUE(r.has("notice Tavo:CONVotros \"filcfil.bat iniciado: 1 archivo\"")) << r.transcript;
}

TEST_F(DataFileTools, TheAlternativeInputFolderCountsAsItStoodWhenTheListWasBuilt) {
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  // The folder is changed between building the list and processing it. Both the row and the batch
  // file must still say C:\OLD\, so the value is taken once, when the window opens.
  HostRun r =
      run("set GLO:PTHTAO C:\\OLD\\\nstart TAVO:CONVOTROS\nshow ?QBR\n"
          "set GLO:PTHTAO C:\\NEW\\\naccept Todos\nclose\n");
  EXPECT_EQ(r.lines("row "), std::vector<std::string>{"row 1 \"CUE\" \"C:\\OLD\\CUE.dat\""});
  // The alternative folder replaces the input side alone: C:\DAT\CUE is read as C:\OLD\CUE.dat,
  // while the output and the key files stay in C:\DAT\. The deletion is still conditional on the
  // input file.
  EXPECT_EQ(batch("filcfil.bat"),
            lines({"if exist C:\\OLD\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE "
                   "I=C:\\OLD\\CUE.dat O=C:\\DAT\\CUE.dat",
                   "if exist C:\\OLD\\CUE.dat Del C:\\DAT\\CUE.k*"}));
}

TEST_F(DataFileTools, EachProcessTypeWritesItsOwnFile) {
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  struct Case {
    const char* chosen;  // as typed into the drop list
    const char* file;
    const char* line;
  };
  const Case cases[] = {
      {"Borrar LLaves", "fildel.bat", "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*"},
      {"CONVERTIR basic", "filcCVT.bat",
       "if exist C:\\DAT\\CUE.dat CCVT IT=Clarion I=C:\\DAT\\CUE.dat O=BASIC F=C:\\DAT\\CUE.BAS"},
      {"Crear Llaves", "filcsrt.bat",
       "if exist C:\\DAT\\CUE.dat CSrt I=C:\\DAT\\CUE.dat O=C:\\DAT\\CUE.dat"},
      {"Visualizar", "filcscn.bat", "if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat"},
  };
  std::string script = "start TAVO:CONVOTROS\n";
  // All four types run in one window over the same list, so a type that spoiled the list or closed
  // the window would break those after it. The quotes are needed because the choices contain
  // blanks.
  for (const auto& c : cases)
    script += "type ?GLO:CLASE_M \"" + std::string(c.chosen) + "\"\naccept Todos\n";
  HostRun r = run(script + "close\n");
  for (const auto& c : cases) {
    EXPECT_EQ(batch(c.file), lines({c.line})) << c.chosen;
    EXPECT_TRUE(r.has("exec C:\\DLL\\" + std::string(c.file))) << c.chosen << r.transcript;
  }
}

TEST_F(DataFileTools, MarkedOnlyRunsClearTheMarksTheyProcessedAndInvertingTwiceChangesNothing) {
  registry({{"03", "SUITE", "ART", "C:\\DAT\\ART"},
            {"03", "SUITE", "CUE", "C:\\DAT\\CUE"},
            {"03", "SUITE", "EMP", "C:\\DAT\\EMP"},
            {"03", "SUITE", "TER", "C:\\DAT\\"}});
  HostRun r =
      run("start TAVO:CONVOTROS\ntype ?GLO:CLASE_M Visualizar\nmark ?QBR 1\nmark ?QBR 3\n"
          "accept \"Invertir Marcas\"\naccept \"Invertir Marcas\"\nshow ?QBR\n"
          "accept \"Procesar Marcados\"\nshow ?QBR\n"
          "mark ?QBR 2\naccept Desmarcar\nshow ?QBR\n"
          "mark ?QBR 2\naccept \"Invertir Marcas\"\naccept Todos\nshow ?QBR\nclose\n");
  auto rows = r.lines("row ");
  // Four shows of three rows; TER is a bare folder and is not listed. This must be an ASSERT,
  // because the slices below would run past the end of a shorter vector.
  ASSERT_EQ(rows.size(), 12u) << r.transcript;
  const std::vector<std::string> twiceInverted(rows.begin(), rows.begin() + 3);
  EXPECT_EQ(twiceInverted, (std::vector<std::string>{"row 1 \"ART\" \"C:\\DAT\\ART.dat\" marked",
                                                     "row 2 \"CUE\" \"C:\\DAT\\CUE.dat\"",
                                                     "row 3 \"EMP\" \"C:\\DAT\\EMP.dat\" marked"}));
  const std::vector<std::string> none = {"row 1 \"ART\" \"C:\\DAT\\ART.dat\"",
                                         "row 2 \"CUE\" \"C:\\DAT\\CUE.dat\"",
                                         "row 3 \"EMP\" \"C:\\DAT\\EMP.dat\""};
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 6), none);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 6, rows.begin() + 9), none);
  // "Todos" leaves the marks as they were.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 9, rows.end()),
            (std::vector<std::string>{"row 1 \"ART\" \"C:\\DAT\\ART.dat\" marked",
                                      "row 2 \"CUE\" \"C:\\DAT\\CUE.dat\"",
                                      "row 3 \"EMP\" \"C:\\DAT\\EMP.dat\" marked"}));
  EXPECT_EQ(r.lines("exec ").size(), 2u);
  EXPECT_EQ(batch("filcscn.bat"), lines({"if exist C:\\DAT\\ART.dat CScn I=C:\\DAT\\ART.dat",
                                         "if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat",
                                         "if exist C:\\DAT\\EMP.dat CScn I=C:\\DAT\\EMP.dat"}));
}

TEST_F(DataFileTools, AMarkedOnlyRunWritesOnlyTheMarkedEntries) {
  registry({{"03", "SUITE", "ART", "C:\\DAT\\ART"},
            {"03", "SUITE", "CUE", "C:\\DAT\\CUE"},
            {"03", "SUITE", "EMP", "C:\\DAT\\EMP"}});
  run("start TAVO:CONVOTROS\ntype ?GLO:CLASE_M \"Crear Llaves\"\nmark ?QBR 2\n"
      "accept \"Procesar Marcados\"\nclose\n");
  EXPECT_EQ(batch("filcsrt.bat"),
            lines({"if exist C:\\DAT\\CUE.dat CSrt I=C:\\DAT\\CUE.dat O=C:\\DAT\\CUE.dat"}));
}

TEST_F(DataFileTools, TodosTwiceLeavesOnlyTheSecondRunAndSalirStoresThePath) {
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  run("start TAVO:CONVOTROS\naccept Todos\ntype ?GLO:PTHFILES C:\\NEW\\O_files.cla\n"
      "accept Todos\naccept Salir\nwait\n");
  EXPECT_EQ(batch("filcfil.bat"),
            lines({"if exist C:\\DAT\\CUE.dat CFIL S=C:\\NEW\\O_files.cla L=CUE I=C:\\DAT\\CUE.dat "
                   "O=C:\\DAT\\CUE.dat",
                   "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*"}));
  EXPECT_EQ(suite.read("ZUL.INI"), "[MODELOS]\r\nOfiles=C:\\NEW\\O_files.cla\r\n");
}

TEST_F(DataFileTools, ARunThatWritesNothingEndsTheWindowAtOnceWithoutStoringThePath) {
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  // No row is marked, so there is nothing to process. The answer has to stand before the accept
  // that brings up the message box, because the box is waiting as soon as that command runs.
  HostRun r =
      run("start TAVO:CONVOTROS\ntype ?GLO:PTHFILES C:\\NEW\\O_files.cla\nanswer OK\n"
          "accept \"Procesar Marcados\"\nwait\n");
  EXPECT_TRUE(
      r.has("message \"Conversion no realizada \" caption \"\" icon question buttons OK -> OK"))
      << r.transcript;
  EXPECT_TRUE(r.has("close Tavo:CONVotros response 2"));
  EXPECT_TRUE(r.lines("exec ").empty());
  EXPECT_EQ(batch("filcfil.bat"), "");
  // The path typed above is dropped: this way out of the window skips the storing that Salir does.
  EXPECT_EQ(suite.read("ZUL.INI"), "[MODELOS]\r\nOfiles=C:\\APP\\O_files.cla\r\n");
}

TEST_F(DataFileTools, WithoutClarionFilesTheWindowClosesAndStillStoresThePath) {
  registry({{"03", "SUITE", "TER", "C:\\DAT\\"}});
  suite.write("ZUL.INI", "");
  HostRun r = run("set GLO:PATH C:\\APLIC\\EMP03\\\nanswer OK\nstart TAVO:CONVOTROS\nwait\n");
  EXPECT_TRUE(
      r.has("message \"Cola de archivos no creada\" caption \"Revise Archivos del "
            "Sistema\" icon question buttons OK -> OK"))
      << r.transcript;
  EXPECT_TRUE(r.has("close Tavo:CONVotros response 2"));
  EXPECT_EQ(suite.read("ZUL.INI"), "[MODELOS]\r\nOfiles=C:\\APLIC\\O_files.cla\r\n");
}

TEST_F(DataFileTools, AValueHoldingACommandCharacterKeepsItsEntryOutOfTheBatchFile) {
  registry({{"03", "SUITE", "ART", "C:\\DAT\\ART"},
            {"03", "SUITE", "BDG", "C:\\A&B\\BDG"},
            {"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  HostRun r =
      run("start TAVO:CONVOTROS\ntype ?GLO:CLASE_M \"Borrar LLaves\"\nmark ?QBR 2\nanswer OK\n"
          "accept Todos\nshow ?QBR\n"
          // The structure source goes into every structure line: said once, nothing written.
          "type ?GLO:CLASE_M \"Convertir Estructura\"\ntype ?GLO:PTHFILES C:\\100%\\O_files.cla\n"
          "answer OK\nanswer OK\naccept Todos\nwait\n");
  EXPECT_EQ(batch("fildel.bat"), lines({"if exist C:\\DAT\\ART.dat Del C:\\DAT\\ART.k*",
                                        "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*"}));
  auto messages = r.lines("message ");
  ASSERT_EQ(messages.size(), 3u) << r.transcript;
  EXPECT_EQ(
      messages[0],
      "message \"No se procesará BDG: su ubicación C:\\A&B\\BDG.dat lleva \\\"&\\\", que el "
      "intérprete de órdenes toma como propio\" caption \"\" icon exclamation buttons OK -> OK");
  EXPECT_EQ(messages[1],
            "message \"La Ubicacion O_files.cla C:\\100%\\O_files.cla lleva \\\"%\\\", que el "
            "intérprete de órdenes toma como propio: no se procesará ningún archivo\" caption \"\" "
            "icon exclamation buttons OK -> OK");
  EXPECT_EQ(messages[2],
            "message \"Conversion no realizada \" caption \"\" icon question buttons OK -> OK");
  // The refused entry keeps the mark it had, so the user can still find it in the list.
  EXPECT_TRUE(r.has("row 2 \"BDG\" \"C:\\A&B\\BDG.dat\" marked")) << r.transcript;
  EXPECT_EQ(batch("filcfil.bat"), "");
}

TEST_F(DataFileTools, ALetterTheCodePageLacksNeverWidensADeletion) {
  suite.writeOnC("C:\\DAT\\ART.dat", "x");
  // What exists is CUEŁ.dat, whereas the key pattern is built on CUEŁ without an extension.
  // Nothing on disk has that name, so there is no short name to write in its place, and the entry
  // is refused although its data file is there.
  suite.write("c/DAT/CUEŁ.dat", "x");  // in UTF-8 on disk: the code page has no Ł
  registry({{"03", "SUITE", "ART", "C:\\DAT\\ART"}, {"03", "SUITE", "CUE", "C:\\DAT\\CUEŁ"}});
  HostRun r =
      run("start TAVO:CONVOTROS\ntype ?GLO:CLASE_M \"Borrar LLaves\"\nanswer OK\n"
          "accept Todos\nclose\n");
  // "CUE?.k*" would have deleted the keys of every CUE_ file: the entry is left out instead.
  EXPECT_EQ(batch("fildel.bat"), lines({"if exist C:\\DAT\\ART.dat Del C:\\DAT\\ART.k*"}));
  EXPECT_TRUE(
      r.has("message \"No se procesará CUE: su ubicación C:\\DAT\\CUEŁ lleva la letra Ł, "
            "que los archivos de órdenes no pueden escribir en una parte que aún no "
            "existe, así que no tiene nombre corto\" caption \"\" icon exclamation "
            "buttons OK -> OK"))
      << r.transcript;
}

TEST(DataFileToolsBatch, FilesUnderAFolderWithABlankAreConvertedByItsShortName) {
  // This test lets the batch file really run and checks its effects on disk, so it builds its own
  // suite with a second argument instead of using the fixture.
  SuiteFolder suite({"GLO:COMPANIA=03", "GLO:PATHDLL=C:\\DLL\\"}, "batch");
  suite.write("ZUL.INI", "[MODELOS]\r\nOfiles=C:\\APP\\O_files.cla\r\n");
  suite.writeOnC("C:\\APP\\O_files.cla", "CUE FILE,DRIVER('CLARION')\r\n");
  // CUENTAS.k01 shares the first letters of CUE and must survive: the pattern CUE.k* has the dot
  // right after CUE. CUE.dat has to exist, since both batch lines depend on it.
  for (const char* file : {"CUE.dat", "CUE.k01", "CUE.k02", "CUENTAS.k01"}) {
    suite.writeOnC(std::string("C:\\MIS DATOS\\") + file, "x");
  }
  // The structure converter stands in as a program that notes its arguments.
  suite.writeOnC("C:\\DLL\\CFIL",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/cfil.args\"\n");
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(suite.onC("C:\\DLL\\CFIL"), std::filesystem::perms::owner_all);
  suite.withDatabase([&](store::Connection&) {
    store::File<store::ArhRecord> arh;
    ASSERT_EQ(arh.add({"03", "SUITE", "CUE", "C:\\MIS DATOS\\CUE"}), store::Status::kOk);
  });
  HostRun r = suite.run("start TAVO:CONVOTROS\naccept Todos\nclose\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors << r.transcript;
  EXPECT_EQ(suite.readOnC("C:\\DLL\\filcfil.bat"),
            lines({"if exist C:\\MISDAT~1\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE "
                   "I=C:\\MISDAT~1\\CUE.dat O=C:\\MISDAT~1\\CUE.dat",
                   "if exist C:\\MISDAT~1\\CUE.dat Del C:\\MISDAT~1\\CUE.k*"}));
  // The batch file may still be working after the host has ended, so its result is polled for.
  // Deletion is its last line, so once CUE.k02 is gone CFIL has already noted its arguments. If
  // the time runs out, the checks below fail instead of the test hanging.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (suite.exists("c/MIS DATOS/CUE.k02") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(suite.readOnC("C:\\DLL\\cfil.args"),
            "S=C:\\APP\\O_files.cla\nL=CUE\nI=C:\\MISDAT~1\\CUE.dat\nO=C:\\MISDAT~1\\CUE.dat\n");
  EXPECT_FALSE(suite.exists("c/MIS DATOS/CUE.k01"));
  EXPECT_FALSE(suite.exists("c/MIS DATOS/CUE.k02"));
  EXPECT_TRUE(suite.exists("c/MIS DATOS/CUENTAS.k01"));
  EXPECT_TRUE(suite.exists("c/MIS DATOS/CUE.dat"));
}

// Repeats a simple run with a library folder whose path is 74 characters long, 85 with
// filcscn.bat, so that a path cut to a shorter fixed length would show.
class LongLibraryFolder : public DataFileTools {
 protected:
  // Static because the constructor calls it to build the base class's argument, before this
  // object's own part exists.
  static std::string folder() { return "C:\\" + std::string(70, 'b') + "\\"; }
  LongLibraryFolder() : DataFileTools({"GLO:COMPANIA=03", "GLO:PATHDLL=" + folder()}) {
    suite.makeFolder("c/" + std::string(70, 'b'));
  }
};

TEST_F(LongLibraryFolder, TheBatchFileIsWrittenAndStartedUnderItsWholePath) {
  registry({{"03", "SUITE", "CUE", "C:\\DAT\\CUE"}});
  HostRun r = run("start TAVO:CONVOTROS\ntype ?GLO:CLASE_M Visualizar\naccept Todos\nclose\n");
  // The fixture's batch() reads from C:\DLL\, so the file is read here by its full path.
  EXPECT_EQ(suite.readOnC(folder() + "filcscn.bat"),
            lines({"if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat"}));
  EXPECT_TRUE(r.has("exec " + folder() + "filcscn.bat")) << r.transcript;
}

}  // namespace
}  // namespace tavo::test
