/*
 * Pins down the text the batch module produces: the file name per process type, the exact command
 * lines, and which entry value gets refused first. The cases start from one plain entry, `cue()`,
 * and change only the fields under test, so a difference in the result can be traced to a single
 * value. batchLines is compared by whole strings, so a changed blank, switch or order of lines
 * fails here. The unsafeValue checks go through values in the order they are examined, mending one
 * at a time to expose the next.
 */
#include "filetools/batch_commands.h"

#include <gtest/gtest.h>

namespace tavo::filetools {
namespace {

// Input and output are the same file here, so a test that must tell U from O has to change one of
// them. `path` is the data file without its extension, the stem that "CUE.k*" and "CUE.BAS" are
// built on.
install::QbrEntry cue() {
  install::QbrEntry e;
  e.archivo = "CUE";
  e.ubicacion = "C:\\DAT\\CUE.dat";
  e.ouput = "C:\\DAT\\CUE.dat";
  e.path = "C:\\DAT\\CUE";
  return e;
}

TEST(BatchCommands, TheProcessTypeChoosesTheFileIgnoringCaseAndTrailingBlanks) {
  struct Case {
    const char* type;
    const char* file;
  };
  // Only trailing blanks are ignored: " Crear Llaves" with a leading blank matches no type and
  // falls to the viewer's file, as does the incomplete "Convertir".
  const Case cases[] = {
      {"Convertir Estructura", "filcfil.bat"},
      {"CONVERTIR ESTRUCTURA   ", "filcfil.bat"},
      {"Borrar Llaves", "fildel.bat"},
      {"Borrar LLaves", "fildel.bat"},
      {"Crear Llaves", "filcsrt.bat"},
      {"crear llaves", "filcsrt.bat"},
      {"Convertir BASIC", "filcCVT.bat"},
      {"cOnVeRtIr bAsIc", "filcCVT.bat"},
      {"Visualizar", "filcscn.bat"},
      {"", "filcscn.bat"},
      {"Convertir", "filcscn.bat"},
      {" Crear Llaves", "filcscn.bat"},
  };
  for (const auto& c : cases) EXPECT_EQ(batchFileName(c.type), c.file) << c.type;
}

TEST(BatchCommands, EachTypeWritesItsLinesExactly) {
  struct Case {
    const char* type;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Convertir Estructura",
       {"if exist C:\\DAT\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE I=C:\\DAT\\CUE.dat "
        "O=C:\\DAT\\CUE.dat",
        "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*"}},
      {"Borrar LLaves", {"if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*"}},
      {"Crear Llaves", {"if exist C:\\DAT\\CUE.dat CSrt I=C:\\DAT\\CUE.dat O=C:\\DAT\\CUE.dat"}},
      {"CONVERTIR basic",
       {"if exist C:\\DAT\\CUE.dat CCVT IT=Clarion I=C:\\DAT\\CUE.dat O=BASIC F=C:\\DAT\\CUE.BAS"}},
      {"Visualizar", {"if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat"}},
      {"otra cosa", {"if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat"}},
  };
  for (const auto& c : cases) {
    // The source is passed with three trailing blanks, while the expected line has a single one
    // between "O_files.cla" and "L=", so this also checks the trimming.
    EXPECT_EQ(batchLines(c.type, cue(), "C:\\APP\\O_files.cla   "), c.lines) << c.type;
  }
}

TEST(BatchCommands, InputAndOutputGoWhereEachLineSaysAndLongLinesStayWhole) {
  install::QbrEntry e = cue();
  // A folder different from the output's shows that U fills both the "if exist" test and "I=",
  // while O fills "O=" alone.
  e.ubicacion = "C:\\OLD\\CUE.dat  ";
  e.archivo = "CUE  ";
  EXPECT_EQ(batchLines("Crear Llaves", e, ""),
            std::vector<std::string>{
                "if exist C:\\OLD\\CUE.dat CSrt I=C:\\OLD\\CUE.dat O=C:\\DAT\\CUE.dat"});
  // Sixty-character paths make the structure line longer than any record of the text file.
  std::string folder = "C:\\" + std::string(49, 'd') + "\\";
  // The folder has 3 + 49 + 1 = 53 characters and "CUE.dat" adds 7, so each path is exactly 60.
  e.ubicacion = e.ouput = folder + "CUE.dat";
  e.path = folder + "CUE";
  auto lines = batchLines("Convertir Estructura", e, "C:\\APP\\O_files.cla");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(lines[0].size(), 220u);
  // 62 is the two characters of "O=" plus the 60 of the path: the end of the line is the part a
  // cut would lose.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 62), "O=" + folder + "CUE.dat");
}

TEST(BatchCommands, OnlyTheValuesATypeUsesAreCheckedForCommandCharacters) {
  install::QbrEntry e = cue();
  e.path = "C:\\A&B\\CUE";
  e.archivo = "C|E";
  // "Crear Llaves" takes neither the path nor the name.
  EXPECT_FALSE(unsafeValue("Crear Llaves", e, "C:\\A>B\\O_files.cla"));
  // U is still plain, so the first value refused is P, which the key deletion takes; its kind is
  // kLocation, as for U and O.
  auto deleting = unsafeValue("Borrar Llaves", e, "");
  ASSERT_TRUE(deleting);
  EXPECT_EQ(deleting->value, "C:\\A&B\\CUE");
  EXPECT_EQ(deleting->reason, "lleva \"&\", que el intérprete de órdenes toma como propio");
  EXPECT_EQ(deleting->kind, UnsafeValue::Kind::kLocation);
  // S comes first, even though the line takes the input file before it.
  e.ubicacion = "C:\\A^B\\CUE.dat";
  auto converting = unsafeValue("Convertir Estructura", e, "C:\\100%\\O_files.cla");
  ASSERT_TRUE(converting);
  EXPECT_EQ(converting->reason, "lleva \"%\", que el intérprete de órdenes toma como propio");
  EXPECT_EQ(converting->kind, UnsafeValue::Kind::kStructureSource);
  // With an empty source S raises no objection, and the check moves on to U with its "^".
  EXPECT_EQ(unsafeValue("Convertir Estructura", e, "")->kind, UnsafeValue::Kind::kLocation);
  // With U, O and P plain again, the name is the one value left to refuse.
  e.ubicacion = e.ouput = "C:\\DAT\\CUE.dat";
  e.path = "C:\\DAT\\CUE";
  auto naming = unsafeValue("Convertir Estructura", e, "");
  ASSERT_TRUE(naming);
  EXPECT_EQ(naming->kind, UnsafeValue::Kind::kName);
  EXPECT_EQ(naming->value, "C|E");
  install::QbrEntry broken = cue();
  // Written as it stands, the line break would end the command and make "format C:" a command of
  // its own.
  broken.ubicacion = "C:\\DAT\\CUE.dat\r\nformat C:";
  auto viewing = unsafeValue("Visualizar", broken, "");
  ASSERT_TRUE(viewing);
  EXPECT_EQ(viewing->reason, "lleva salto de línea, que el intérprete de órdenes toma como propio");
  EXPECT_FALSE(unsafeValue("Convertir Estructura", cue(), "C:\\MisDatos(2026)\\O_files.cla"));
}

}  // namespace
}  // namespace tavo::filetools
