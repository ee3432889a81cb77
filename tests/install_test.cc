// The installation assistants end to end: models on disk, the sample suite's registry, the
// settings files and "unzip.bat", through the host's scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "store/file.h"
#include "store/records.h"
#include "tests/support/host_session.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// `text` placed from `column` (counted from 1) on.
std::string at(std::string line, std::size_t column, std::string_view text) {
  // The line is padded to column - 1 and never cut: "ter" at column 9 gets five blanks and the
  // text starts in the ninth place. A name longer than that pushes the text to the right.
  line.resize(std::max(line.size(), column - 1), ' ');
  return line + std::string(text);
}

// A file-installation model line: name, location word at column 9, folder-only mark at 35.
std::string fileLine(std::string name, const std::string& word = "", const std::string& mark = "") {
  // An empty word still pads the name to eight characters, which is what a line without a location
  // looks like.
  std::string line = at(std::move(name), 9, word);
  return mark.empty() ? line : at(line, 35, mark);
}

// An application model line: name, location word at 21, function at 31, reinstall mark at 41.
std::string applicationLine(std::string name, const std::string& word, const std::string& function,
                            const std::string& mark = "") {
  // "progs.zip" is padded to 20 characters before the word, and the result to 30 before the
  // function. Word and function must fit their ten columns or the later fields shift.
  std::string line = at(at(std::move(name), 21, word), 31, function);
  return mark.empty() ? line : at(line, 41, mark);
}

// The last line gets its CR LF too, as in a complete model file.
std::string model(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// The rows each "show ?QBR" printed, one listing a show.
std::vector<std::vector<std::string>> listings(const HostRun& run) {
  // The control's own line opens a listing, even one without rows, so an empty list shows as an
  // empty vector and the indexes follow the order of the shows. Rows printed before the first such
  // line are ignored.
  std::vector<std::vector<std::string>> found;
  for (const auto& line : run.lines()) {
    if (line.starts_with("control ?QBR ")) found.emplace_back();
    if (line.starts_with("row ") && !found.empty()) found.back().push_back(line);
  }
  return found;
}

// The tests drive the host with scripts and then check three things: the transcript, the files
// left on disk and the registry table. Runs within one test share the suite folder, so what one
// run writes the next one finds.
class InstallationAssistant : public ::testing::Test {
 protected:
  // EXPECT is used because an ASSERT returns without a value and cannot stand in a function that
  // returns one. A failed run therefore still hands its transcript to the caller's checks.
  HostRun run(const std::string& script) {
    HostRun result = suite_.run(script);
    EXPECT_EQ(result.exitCode, 0) << result.errors << "\n" << result.transcript;
    return result;
  }

  // Every row of the table, for all companies and applications, as text joined by bars such as
  // "01|SUITE|GEN|C:\DATOS\". Tests compare whole tables to prove that other rows were left alone.
  std::vector<std::string> registry() {
    std::vector<std::string> rows;
    suite_.withDatabase([&](store::Connection& c) {
      rows = tableRows(c, store::layoutOf<store::ArhRecord>().table());
    });
    return rows;
  }

  // The sample suite's working folder as the suite writes it.
  std::string here() const {
    // The host sees the real file system as drive Z:, so the path gets that prefix and its slashes
    // are turned round.
    std::string folder = "Z:" + suite_.path();
    for (auto& c : folder) c = c == '/' ? '\\' : c;
    return folder;
  }

  // GoogleTest makes a new fixture object for each test, so no test sees another's registry or
  // settings files.
  SuiteFolder suite_;
};

// ---------------------------------------------------------------------------------------------
// The file installation assistant

constexpr const char* kFileFolders =
    "type ?GLO:MODELOTPWI C:\\m\\Archivos.mdl\n"
    "type ?GLO:PATHCIA C:\\DATOS\\\n"
    "type ?LOC:PATHDLL C:\\DLL\\\n"
    "type ?GLO:PATHSYF C:\\SYF\\\n"
    "type ?GLO:PATHEMP C:\\EMP\\\n"
    "type ?LOC:PATHCLARION C:\\CLA\\\n";

TEST_F(InstallationAssistant, FileModelAndRegistryMakeTheListAndTheInstallWritesIt) {
  // The model mixes the cases to tell apart: a comment line, location words in differing case,
  // "cue" named twice with the first line winning, and "PathSyfX", which names no folder, so "fct"
  // falls back to C:\DATOS\. "cai" has no word and lands in the same folder.
  suite_.writeOnC("C:\\m\\Archivos.mdl",
                  model({"! Archivos de la suite", fileLine("ter", "PathSyf", "x"),
                         fileLine("art", "PATHSYF", "x"), fileLine("cue", "pathsyf"),
                         fileLine("cue", "PathDll"), fileLine("fct", "PathSyfX"),
                         fileLine("cai", "", "x"), fileLine("cuentas1", "PathEmp")}));
  suite_.withDatabase([](store::Connection&) {
    store::File<store::ArhRecord> arh;
    // Stored where the model puts it, but for the case: left as it is.
    arh.put({"01", "SUITE", "CAI", "c:\\datos\\"});
    // Registered files the model does not name: listed only when stored elsewhere than their
    // default location.
    arh.put({"01", "SUITE", "EMP", "C:\\CLA\\emp"});
    arh.add({"01", "SUITE", "GEN", "C:\\DATOS\\"});
    arh.add({"01", "SUITE", "OTR", "C:\\OTRO\\"});
    // Other companies and applications are neither listed nor changed.
    arh.add({"01", "OTRA", "ZZZ", "C:\\OTRA\\"});
    // The same code OTR under company 02 would be changed too if the rows were picked by code
    // alone.
    arh.add({"02", "SUITE", "OTR", "C:\\OTRO\\"});
  });
  // Taken after the rows above are stored and before the host runs, so it can serve as the base of
  // the expected table.
  std::vector<std::string> before = registry();

  // The list is shown three times: after the first verify, after going back and changing the
  // PATHSYF folder, and after the install. "Anterior" has to come first, as it returns to the step
  // where the folder is changed and verified again.
  HostRun result = run(std::string("start TAVO:INSTARH\n") + kFileFolders +
                       "accept Verificar\nshow ?QBR\nshow ?Button3\nshow ?Button4\n"
                       "accept Anterior\ntype ?GLO:PATHSYF C:\\SYS\\\naccept Verificar\n"
                       "show ?QBR\naccept Aceptar\n"
                       "show ?QBR\nshow ?GLO:TIPOARH\nshow ?Button3\nshow ?Button4\n"
                       "show ?GLO:MODELOTPWI\nshow ?Group1\nclose\n");
  auto shown = listings(result);
  ASSERT_EQ(shown.size(), 3u) << result.transcript;
  // The rows are in name order, whatever their order in the model. "bdg" and "mch" are in neither
  // the model nor the rows stored above, so they come from the sample registry. "emp" is missing
  // because it is already stored at its default, C:\CLA\emp.
  EXPECT_EQ(shown[0], (std::vector<std::string>{
                          "row 1 \"art\" \"C:\\SYF\\art\"",
                          "row 2 \"bdg\" \"C:\\CLA\\bdg\"",
                          "row 3 \"cai\" \"C:\\DATOS\\\"",
                          "row 4 \"cue\" \"C:\\SYF\\cue\"",
                          "row 5 \"cuentas1\" \"C:\\EMP\\cuentas1\"",
                          "row 6 \"fct\" \"C:\\DATOS\\fct\"",
                          "row 7 \"mch\" \"C:\\CLA\\mch\"",
                          "row 8 \"otr\" \"C:\\DATOS\\\"",
                          "row 9 \"ter\" \"C:\\SYF\\\"",
                      }))
      << result.transcript;
  // After a successful verify the two buttons have changed places: "Aceptar" is shown and
  // "Verificar" hidden.
  EXPECT_TRUE(result.has("control ?Button3 value \"Aceptar\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 0 enabled 1"));
  // The second verify step builds the list afresh from the folders shown then.
  ASSERT_EQ(shown[1].size(), 9u);
  EXPECT_EQ(shown[1][0], "row 1 \"art\" \"C:\\SYS\\art\"");
  EXPECT_EQ(shown[1][8], "row 9 \"ter\" \"C:\\SYS\\\"");
  EXPECT_TRUE(shown[2].empty());

  // After the install step: manual mode, the list empty, the suite told to reload.
  EXPECT_TRUE(result.has("leerarh 21")) << result.transcript;
  // The nine rows listed are counted, including "cai", whose stored text is left as it was.
  EXPECT_TRUE(result.has("notice Tavo:InstARH \"9 archivos registrados\"")) << result.transcript;
  EXPECT_TRUE(result.has("control ?GLO:TIPOARH value \"Manual\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("control ?Button3 value \"Aceptar\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 0 enabled 1"));
  EXPECT_TRUE(
      result.has("control ?GLO:MODELOTPWI value \"C:\\m\\Archivos.mdl\" visible 0 enabled 1"));
  EXPECT_TRUE(result.has("control ?Group1 value \"Ubicación Archivos\" visible 0 enabled 1"));
  EXPECT_TRUE(result.has("close Tavo:InstARH response 2"));

  std::vector<std::string> expected;
  for (const auto& row : before) {
    // The rows of company 01 and application SUITE are replaced by the list below; every other row
    // must come back exactly as it was before.
    if (row.starts_with("01|SUITE|")) continue;
    expected.push_back(row);
  }
  // Codes are stored in capitals and cut to five characters, so "cuentas1" becomes CUENT while its
  // path keeps the full name. EMP and GEN were never listed but must survive, and CAI keeps its
  // small letters because it differed from the model only in case.
  for (const char* row : {
           "01|SUITE|ART|C:\\SYS\\art",
           "01|SUITE|BDG|C:\\CLA\\bdg",
           "01|SUITE|CAI|c:\\datos\\",
           "01|SUITE|CUE|C:\\SYS\\cue",
           "01|SUITE|CUENT|C:\\EMP\\cuentas1",
           "01|SUITE|EMP|C:\\CLA\\emp",
           "01|SUITE|FCT|C:\\DATOS\\fct",
           "01|SUITE|GEN|C:\\DATOS\\",
           "01|SUITE|MCH|C:\\CLA\\mch",
           "01|SUITE|OTR|C:\\DATOS\\",
           "01|SUITE|TER|C:\\SYS\\",
       }) {
    expected.push_back(row);
  }
  std::vector<std::string> after = registry();
  // Both sides are sorted because the table's own order does not matter here, only its contents.
  std::sort(expected.begin(), expected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);

  // The six keys, in the order they are written.
  EXPECT_EQ(suite_.read("ZUL.INI"),
            "[MODELOS]\r\nMdlArchivos=C:\\m\\Archivos.mdl\r\nPathModelos=C:\\SYS\\\r\n"
            "PathClarion=C:\\CLA\\\r\nPathDll=C:\\DLL\\\r\n");
  // Two of the six keys go to a second file, under a section named after the company, so companies
  // do not overwrite each other's folders.
  EXPECT_EQ(suite_.read("ZULempr.INI"), "[01]\r\nPathEmpresa=C:\\EMP\\\r\nPathCia=C:\\DATOS\\\r\n");
}

TEST_F(InstallationAssistant, FileAssistantMessages) {
  // A missing model: the registry pass still lists the company's files stored elsewhere.
  HostRun missing = run(std::string("start TAVO:INSTARH\n") + kFileFolders +
                        "type ?GLO:MODELOTPWI C:\\m\\falta.mdl\n"
                        "answer OK\naccept Verificar\nshow ?QBR\n"
                        // An emptied model entry stops the install step before it starts.
                        "type ?GLO:MODELOTPWI \"\"\nanswer OK\naccept Aceptar\nclose\n");
  // The script gives "answer OK" before the action that raises the message: answers are queued in
  // advance, one for each message expected.
  EXPECT_TRUE(
      missing.has("message \"Revise ubicacion del Modelo C:\\m\\falta.mdl\" caption \"\" "
                  "icon information buttons OK -> OK"))
      << missing.transcript;
  // at() throws if no listing was printed, which fails the test instead of reading past the end.
  EXPECT_EQ(listings(missing).at(0).size(), 8u);
  EXPECT_TRUE(
      missing.has("message \"Debe indicar modelo\" caption \"\" icon information "
                  "buttons OK -> OK"));
  EXPECT_TRUE(missing.has("focus Tavo:InstARH ?GLO:MODELOTPWI"));
  // The stopped install step must leave no trace: no reload, and no settings file.
  EXPECT_TRUE(missing.lines("leerarh").empty());
  EXPECT_FALSE(suite_.exists("ZUL.INI"));

  // A company without registered files and no model: nothing to install, yet the suite reloads,
  // the keys are written and the window passes to manual mode.
  std::vector<std::string> before = registry();
  // Two messages are expected, one at verify and one at install, so each of the two accepts has
  // its own answer ahead of it.
  HostRun empty = run(std::string("set GLO:COMPANIA 03\nstart TAVO:INSTARH\n") + kFileFolders +
                      "type ?GLO:MODELOTPWI C:\\m\\falta.mdl\nanswer OK\naccept Verificar\n"
                      "answer OK\naccept Aceptar\nshow ?GLO:TIPOARH\nclose\n");
  EXPECT_TRUE(
      empty.has("message \"Archivos no instalados C:\\m\\falta.mdl\" caption \"\" icon "
                "question buttons OK -> OK"))
      << empty.transcript;
  // The reload is sent even though no row was written.
  EXPECT_TRUE(empty.has("leerarh 16"));
  EXPECT_TRUE(empty.has("control ?GLO:TIPOARH value \"Manual\" visible 1 enabled 1"));
  // The whole table is compared, so a stray row for company 03 or a change to another company
  // would show.
  EXPECT_EQ(registry(), before);
  // Only the start of the section is looked for, so the check does not depend on what else the
  // file holds.
  EXPECT_NE(suite_.read("ZULempr.INI").find("[03]\r\nPathEmpresa=C:\\EMP\\\r\n"),
            std::string::npos);
}

TEST_F(InstallationAssistant, ManualModeBrowsesTheRegistryAndTheSecurityKeepsItsControls) {
  // The two control rows differ in their last field: the empty one leaves ?LookupFile hidden, "D"
  // leaves ?LOC:PATHDLL visible but disabled. The second is stored as "?Loc:PathDLL", so the
  // control has to be found regardless of case.
  suite_.withDatabase([](store::Connection&) {
    store::File<store::ZspRecord>().add({"SUITE", "TAVO:INSTARH", "1"});
    store::File<store::ZscRecord> zsc;
    zsc.add({"SUITE", "TAVO:INSTARH", "ADM", "?LookupFile", "1", ""});
    zsc.add({"SUITE", "TAVO:INSTARH", "ADM", "?Loc:PathDLL", "1", "D"});
  });
  // ?LookupFile is shown before the change to manual mode and after the return to automatic,
  // because each change lays out the controls again and could reveal it. The first "close" ends
  // the registry browse, the second the assistant.
  HostRun result = run(
      "start TAVO:INSTARH\nshow ?LookupFile\ntype ?GLO:TIPOARH Manual\nshow ?Button3\n"
      "accept Aceptar\nshow ?QARH\nclose\n"
      "type ?GLO:TIPOARH Automatica\nshow ?LookupFile\nshow ?Button4\nshow ?LOC:PATHDLL\nclose\n");
  EXPECT_TRUE(result.has("open Tusbe:BrwARH \"Archivos Instalados\"")) << result.transcript;
  EXPECT_TRUE(result.has("close Tusbe:BrwARH response 2"));
  EXPECT_EQ(result.lines("row ").size(), 8u);
  EXPECT_TRUE(result.has("control ?Button3 value \"Aceptar\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 1 enabled 1"));
  // What the control security hid or disabled stays so, whatever the layout.
  EXPECT_EQ(result.lines("control ?LookupFile ").size(), 2u);
  // The count above is checked first; without it the loop would pass when no such line was
  // printed.
  for (const auto& line : result.lines("control ?LookupFile ")) {
    EXPECT_EQ(line, "control ?LookupFile value \"...\" visible 0 enabled 1");
  }
  // The folder was never typed, so this also shows its starting value: DLL under the suite's
  // working folder.
  EXPECT_TRUE(
      result.has("control ?LOC:PATHDLL value \"" + here() + "\\DLL\\\" visible 1 enabled 0"))
      << result.transcript;
}

TEST_F(InstallationAssistant, TheModelDialogTakesAChosenModelAndACancelLeavesItAlone) {
  // No model file exists here, so the verify step gives its message and "Verificar" stays on show.
  // The dialog's outcome is set by "choose" before the button that opens it, first a cancel and
  // then a path. The chosen path names no file either, yet it is taken without a message.
  HostRun result = run(std::string("start TAVO:INSTARH\n") + kFileFolders +
                       "answer OK\naccept Verificar\nchoose cancel\naccept ?LookupFile\n"
                       "show ?GLO:MODELOTPWI\nshow ?Button4\n"
                       "choose C:\\m\\otro.mdl\naccept ?LookupFile\nshow ?GLO:MODELOTPWI\n"
                       // Choosing the type hands the library folder to the suite.
                       "type ?GLO:TIPOARH Manual\nclose\n"
                       "start TAVO:INSTAPL\nshow ?LOC:PATHDLL\nclose\n");
  EXPECT_TRUE(result.has("filedialog \"Buscar Modelo\" -> cancel")) << result.transcript;
  EXPECT_TRUE(
      result.has("control ?GLO:MODELOTPWI value \"C:\\m\\Archivos.mdl\" visible 1 "
                 "enabled 1"));
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("filedialog \"Buscar Modelo\" -> C:\\m\\otro.mdl"));
  EXPECT_TRUE(
      result.has("control ?GLO:MODELOTPWI value \"C:\\m\\otro.mdl\" visible 1 "
                 "enabled 1"));
  EXPECT_TRUE(result.has("control ?LOC:PATHDLL value \"C:\\DLL\\\" visible 1 enabled 1"));
}

TEST_F(InstallationAssistant, AChosenModelLongerThanItsFieldTakesItsShortFormNeverACut) {
  // Folder and file name together make 74 characters, above the 60 the field takes. The file
  // really exists, so a short form of 24 characters can be found for it.
  const std::string folder = "C:\\Modelos de instalación de la suite de ejemplo\\";
  suite_.writeOnC(folder + "Archivos del año 2026.mdl", "cue     PathEmp\r\n");
  // 65 characters, and the folder does not exist, so there is no short form to fall back on and
  // the path has to be refused.
  const std::string missing = "C:\\Carpeta que no existe con un nombre largo de verdad\\modelo.mdl";
  HostRun result = run("start TAVO:INSTAPL\nchoose \"" + folder +
                       "Archivos del año 2026.mdl\"\naccept ?LookupFile\nshow ?GLO:MODELOTPWI\n"
                       "choose \"" +
                       missing +
                       "\"\nanswer OK\naccept ?LookupFile\n"
                       "show ?GLO:MODELOTPWI\nclose\n");
  auto shown = result.lines("control ?GLO:MODELOTPWI");
  ASSERT_EQ(shown.size(), 2u) << result.transcript;
  EXPECT_EQ(shown[0],
            "control ?GLO:MODELOTPWI value \"C:\\MODELO~1\\ARCHIV~1.MDL\" visible 1 enabled 1");
  // The refused choice leaves the earlier model in the field; a path cut at 60 characters would
  // name a different file.
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_TRUE(result.has("message \"La ruta " + missing +
                         " tiene más de 60 caracteres, también en su forma corta: no se toma\" "
                         "caption \"\" icon exclamation buttons OK -> OK"))
      << result.transcript;
}

// ---------------------------------------------------------------------------------------------
// The application installation assistant

constexpr const char* kApplicationFolders =
    "type ?GLO:MODELOTPWI C:\\m\\DzipMdl.mdl\n"
    "type ?GLO:PATHEMP C:\\ZIP\\\n"
    "type ?GLO:PATHCIA C:\\APP\\\n"
    "type ?LOC:PATHDLL C:\\APP\\DLL\\\n"
    "type ?GLO:PATHSYF C:\\APP\\ZULDAT\\\n"
    "type ?GLO:PATHCLARION C:\\CW20\\\n"
    "type ?LOC:PATHDATOS C:\\APP\\DAT\\\n";

TEST_F(InstallationAssistant, UnzipBatIsWrittenInNameOrderAndStarted) {
  // The batch file is written into the general folder, which is made here so that it exists.
  suite_.makeFolder("c/APP");
  // "progs.zip" comes before "datos.zip" in the model but after it in the list and the batch file.
  // "otro" is no location word, so "raro.zip" drops out of both.
  suite_.writeOnC("C:\\m\\DzipMdl.mdl", model({applicationLine("progs.zip", "\\", "unzip"),
                                               applicationLine("raro.zip", "otro", "unzip"),
                                               applicationLine("datos.zip", "datos", "copy")}));
  // ?GLO:TIPOAPL is shown before anything is typed, to catch its starting value; the type is then
  // set explicitly.
  HostRun result = run(std::string("start TAVO:INSTAPL\nshow ?GLO:TIPOAPL\n") +
                       kApplicationFolders + "type ?GLO:TIPOAPL Instalacion\n" +
                       "accept Verificar\nshow ?QBR\naccept Aceptar\nshow ?QBR\n"
                       "show ?Button3\nshow ?Button4\nshow ?GLO:TREG\nclose\n");
  EXPECT_TRUE(result.has("control ?GLO:TIPOAPL value \"Reinstalacion\" visible 1 enabled 1"));
  auto shown = listings(result);
  ASSERT_EQ(shown.size(), 2u) << result.transcript;
  // A location word that names no folder lists nothing.
  EXPECT_EQ(shown[0], (std::vector<std::string>{"row 1 \"datos.zip\" \"C:\\APP\\DAT\\\" \"copy\"",
                                                "row 2 \"progs.zip\" \"C:\\APP\\\" \"unzip\""}));
  EXPECT_TRUE(shown[1].empty());
  // "unzip" becomes "Pkunzip -o" and "copy" becomes "copy ... /y", both of which overwrite without
  // asking, so the batch file never stops for an answer. The archive name is filled with blanks to
  // 17 characters before the target: 9 for "datos.zip" and 8 blanks.
  EXPECT_EQ(suite_.readOnC("C:\\APP\\unzip.bat"),
            "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y\r\n"
            "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\\r\n");
  EXPECT_TRUE(result.has("exec C:\\APP\\unzip.bat")) << result.transcript;
  EXPECT_TRUE(result.has("notice Tavo:InstAPL \"unzip.bat iniciado: 2 archivos a desempaquetar\""))
      << result.transcript;
  // Unlike the file assistant, this one returns to its verify step after an install, so a second
  // install has to verify again.
  EXPECT_TRUE(result.has("control ?Button3 value \"Aceptar\" visible 0 enabled 1"));
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 1 enabled 1"));
  EXPECT_TRUE(result.has("control ?GLO:TREG value \"0\" visible 1 enabled 1"));
  // The install step that started the batch file keeps the five keys.
  EXPECT_EQ(suite_.read("ZUL.INI"),
            "[INSTALAAPL]\r\nMdlInst=C:\\m\\DzipMdl.mdl\r\nPathCia=C:\\APP\\\r\n"
            "PathModelos=C:\\APP\\ZULDAT\\\r\nPathZip=C:\\ZIP\\\r\nPathCw20=C:\\CW20\\\r\n");
  EXPECT_TRUE(result.has("close Tavo:InstAPL response 2"));
}

TEST_F(InstallationAssistant, ReinstallingSkipsMarkedLinesAndASecondRunReplacesTheBatchFile) {
  suite_.makeFolder("c/APP");
  // Two lines carry the "no" mark and two do not. "Dll", "Zuldat" and "COPY" are written in mixed
  // case to show that the words match whatever their case.
  suite_.writeOnC("C:\\m\\DzipMdl.mdl", model({applicationLine("base.zip", "\\", "unzip", "no"),
                                               applicationLine("dlls.zip", "Dll", "unzip"),
                                               applicationLine("sis.zip", "Zuldat", "COPY"),
                                               applicationLine("cw.zip", "cw20", "unzip", "no")}));
  // The first pass is a full installation, which takes the marked lines as well. The second, as a
  // reinstallation, leaves out base.zip and cw.zip.
  HostRun result = run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders +
                       "type ?GLO:TIPOAPL Instalacion\naccept Verificar\naccept Aceptar\n"
                       "type ?GLO:TIPOAPL Reinstalacion\naccept Verificar\nshow ?QBR\n"
                       "accept Aceptar\nclose\n");
  EXPECT_EQ(result.lines("exec C:\\APP\\unzip.bat").size(), 2u) << result.transcript;
  // Only the second pass shows the list, so index 0 is the reinstallation.
  EXPECT_EQ(listings(result).at(0).size(), 2u);
  // Just the two commands of the second pass remain, so the file was replaced and not added to.
  EXPECT_EQ(suite_.readOnC("C:\\APP\\unzip.bat"),
            "Pkunzip -o C:\\ZIP\\dlls.zip         C:\\APP\\DLL\\\r\n"
            "copy C:\\ZIP\\sis.zip          C:\\APP\\ZULDAT\\ /y\r\n");
}

TEST_F(InstallationAssistant, ALongGeneralFolderIsWrittenAndStartedByTheSamePath) {
  std::string folder = "C:\\" + std::string(54, 'A') + "\\";  // 58 characters
  suite_.makeFolder("c/" + std::string(54, 'A'));
  suite_.writeOnC("C:\\m\\DzipMdl.mdl", model({applicationLine("progs.zip", "\\", "unzip")}));
  HostRun result =
      run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders + "type ?GLO:PATHCIA " +
          folder + "\naccept Verificar\naccept Aceptar\n" + "close\n");
  // With the nine characters of "unzip.bat" the path has 67. If it were cut at 60 the file would
  // be started under a name that was never written.
  EXPECT_TRUE(result.has("exec " + folder + "unzip.bat")) << result.transcript;
  EXPECT_EQ(suite_.readOnC(folder + "unzip.bat"),
            "Pkunzip -o C:\\ZIP\\progs.zip        " + folder + "\r\n");
}

TEST_F(InstallationAssistant, ApplicationAssistantMessages) {
  suite_.makeFolder("c/APP");
  // The only line depends on the data folder, so emptying that folder leaves nothing to list and
  // gives the same message as a missing model.
  suite_.writeOnC("C:\\m\\DzipMdl.mdl", model({applicationLine("datos.zip", "datos", "copy")}));
  // A model that is missing, and one whose every line points to an empty folder.
  HostRun verify = run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders +
                       "type ?GLO:MODELOTPWI C:\\m\\falta.mdl\nanswer OK\naccept Verificar\n"
                       "type ?GLO:MODELOTPWI C:\\m\\DzipMdl.mdl\ntype ?LOC:PATHDATOS \"\"\n"
                       "answer OK\naccept Verificar\nshow ?Button4\nclose\n");
  EXPECT_TRUE(
      verify.has("message \"Revise ubicacion del Modelo C:\\m\\falta.mdl\" caption \"\" "
                 "icon information buttons OK -> OK"))
      << verify.transcript;
  EXPECT_TRUE(
      verify.has("message \"Revise ubicacion del Modelo C:\\m\\DzipMdl.mdl\" caption "
                 "\"\" icon information buttons OK -> OK"));
  // An empty list does not move the assistant on: "Verificar" stays on show until a verify finds
  // something.
  EXPECT_TRUE(verify.has("control ?Button4 value \"Verificar\" visible 1 enabled 1"));

  // An emptied model entry stops the install step before it starts.
  HostRun noModel = run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders +
                        "accept Verificar\ntype ?GLO:MODELOTPWI \"\"\nanswer OK\n"
                        "accept Aceptar\nclose\n");
  EXPECT_TRUE(
      noModel.has("message \"Debe indicar modelo\" caption \"\" icon information "
                  "buttons OK -> OK"))
      << noModel.transcript;
  EXPECT_TRUE(noModel.has("focus Tavo:InstAPL ?GLO:MODELOTPWI"));
  // The verify step had succeeded, so this shows that the batch file is written only by the
  // install step.
  EXPECT_FALSE(suite_.exists("c/APP/unzip.bat"));

  // A zip folder changed after the verify step into one the command interpreter would misread:
  // no command is written, and the assistant ends at once without writing its keys.
  suite_.writeOnC("C:\\APP\\unzip.bat", "copy viejo\r\n");
  // The folder is good at verify and changed afterwards, so the install step has to check it
  // again. Two messages follow, the reason and the result, hence two answers. The script ends with
  // "wait" because the assistant closes itself.
  HostRun nothing = run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders +
                        "accept Verificar\ntype ?GLO:PATHEMP C:\\Z&P\\\n"
                        "answer OK\nanswer OK\naccept Aceptar\nwait\n");
  EXPECT_TRUE(
      nothing.has("message \"La Ubicacion de Fuentes (ZIP) C:\\Z&P\\ lleva \\\"&\\\", que "
                  "el intérprete de órdenes toma como propio: no se instalará nada desde "
                  "ella\" caption \"\" icon exclamation buttons OK -> OK"))
      << nothing.transcript;
  EXPECT_TRUE(
      nothing.has("message \"Instalacion no realizada \" caption \"\" icon question "
                  "buttons OK -> OK"));
  EXPECT_TRUE(nothing.has("close Tavo:InstAPL response 2"));
  EXPECT_TRUE(nothing.lines("exec").empty());
  // The old command is gone although no new one was written, so a stale batch file cannot be
  // started later by mistake.
  EXPECT_EQ(suite_.readOnC("C:\\APP\\unzip.bat"), "");
  EXPECT_FALSE(suite_.exists("ZUL.INI"));
}

TEST_F(InstallationAssistant, TextsTheCommandInterpreterWouldMisreadAreRefusedAtVerify) {
  suite_.makeFolder("c/APP");
  // One line is refused for its name, one for its location, and "progs.zip" is left to show that
  // the others do not stop it.
  suite_.writeOnC("C:\\m\\DzipMdl.mdl", model({applicationLine("a&b.zip", "\\", "unzip"),
                                               applicationLine("progs.zip", "\\", "unzip"),
                                               applicationLine("datos.zip", "datos", "copy")}));
  // The first verify is refused as a whole for the zip folder and needs one answer. The second,
  // with that folder mended, refuses two lines one by one and needs two. To the command
  // interpreter "%" marks a variable, "&" separates commands and ">" redirects output.
  HostRun result = run(std::string("start TAVO:INSTAPL\n") + kApplicationFolders +
                       "type ?GLO:PATHEMP C:\\100%\\\nanswer OK\naccept Verificar\n"
                       "show ?Button4\ntype ?GLO:PATHEMP C:\\ZIP\\\n"
                       "type ?LOC:PATHDATOS C:\\D>T\\\nanswer OK\nanswer OK\naccept Verificar\n"
                       "show ?QBR\naccept Aceptar\nclose\n");
  EXPECT_TRUE(
      result.has("message \"La Ubicacion de Fuentes (ZIP) C:\\100%\\ lleva \\\"%\\\", "
                 "que el intérprete de órdenes toma como propio: no se instalará nada "
                 "desde ella\" caption \"\" icon exclamation buttons OK -> OK"))
      << result.transcript;
  // A bad zip folder would touch every command, so the assistant does not go on to the list.
  EXPECT_TRUE(result.has("control ?Button4 value \"Verificar\" visible 1 enabled 1"));
  EXPECT_TRUE(
      result.has("message \"No se instalará a&b.zip: su nombre lleva \\\"&\\\", que el "
                 "intérprete de órdenes toma como propio\" caption \"\" icon exclamation "
                 "buttons OK -> OK"));
  EXPECT_TRUE(
      result.has("message \"No se instalará datos.zip: su ubicación C:\\D>T\\ lleva "
                 "\\\">\\\", que el intérprete de órdenes toma como propio\" caption \"\" "
                 "icon exclamation buttons OK -> OK"));
  EXPECT_EQ(listings(result).at(0),
            std::vector<std::string>{"row 1 \"progs.zip\" \"C:\\APP\\\" \"unzip\""});
  // The refused lines leave nothing in the batch file, not even a comment or an empty line.
  EXPECT_EQ(suite_.readOnC("C:\\APP\\unzip.bat"),
            "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\\r\n");
}

}  // namespace
}  // namespace tavo::test

// ---------------------------------------------------------------------------------------------
// Several workstations at once

namespace tavo::test {
namespace {

// One workstation installs the files while a second browses the registry and imports employees
// and a third updates the counters: all of them work, and on a server the second hears of the
// new registry while it runs (the workstations there are other machines; on a file, programs of
// one machine).
TEST(Workstations, TheFileInstallationRunsWhileOthersBrowseAndUpdateTheCounters) {
  SuiteFolder suite;
  // The database is opened once before any of the hosts starts, though this call needs nothing
  // from it.
  suite.withDatabase([](store::Connection&) {});
  suite.writeOnC("C:\\m\\Archivos.mdl", model({fileLine("cue", "PathSyf"), fileLine("art", "")}));
  // Long enough for the installation to start and end while it runs.
  std::string line(559, ' ');
  std::string employees;
  // Each code has eight characters, E1000000 to E1029999, and replaces the first eight blanks, so
  // every record keeps its 559 characters. With CR LF that makes 30000 x 561 bytes, about 17 MB to
  // import.
  for (int i = 0; i < 30000; ++i) {
    std::string code = "E" + std::to_string(1000000 + i);
    employees += code + line.substr(code.size()) + "\r\n";
  }
  suite.write("c/IMP/funx.txt", employees);

  HostSession browsing(suite.path());
  browsing.give(
      "start TUSBE:BRWARH\nshow ?QARH\nclose\nstart TAVO:IMPINI\n"
      "type ?GLO:ARHIMP Funcionarios\ntype ?GLO:OUPUT C:\\IMP\\funx.txt\naccept ?Button2\n");
  // The installation starts only once the import window is open; otherwise the two might run one
  // after the other and prove nothing.
  ASSERT_TRUE(browsing.waitForLine("open Tavo:ImpIni")) << "the import did not start";
  HostSession counting(suite.path());
  counting.give("start TAVO:GENCNS\naccept ?Button2\n");
  // This call returns when the installation has ended, while the two sessions started above go on
  // by themselves.
  HostRun install = suite.run(std::string("start TAVO:INSTARH\n") + kFileFolders +
                              "accept Verificar\naccept Aceptar\nclose\n");
  EXPECT_EQ(install.exitCode, 0) << install;
  EXPECT_TRUE(install.lines("error ").empty()) << install.transcript;
  // Exactly one reload line is asserted here because its text is taken again below as what the
  // browsing host should have received.
  ASSERT_EQ(install.lines("leerarh ").size(), 1u) << install.transcript;
  // Under the sanitizers a run takes many times longer.
  HostRun counted = counting.finish(300);
  EXPECT_EQ(counted.exitCode, 0) << counted;
  EXPECT_TRUE(counted.has("notice Tavo:GenCNS \"Consecutivo de MCH de la compañía 01: 1220\""))
      << counted.transcript;
  HostRun browsed = browsing.finish(300);
  EXPECT_EQ(browsed.exitCode, 0) << browsed;
  EXPECT_TRUE(browsed.lines("error ").empty()) << browsed.transcript;
  EXPECT_TRUE(browsed.has("notice Tavo:ImpIni \"30000 empleados importados\""))
      << browsed.transcript;
  // The same reload line must appear in the other host's transcript with " notified" after it. On
  // a file the check is left out.
  if (testsOnServer()) {
    EXPECT_EQ(browsed.lines("leerarh "),
              std::vector<std::string>{install.lines("leerarh ").at(0) + " notified"})
        << browsed.transcript;
  }
  std::vector<std::string> rows;
  suite.withDatabase([&](store::Connection& c) {
    rows = tableRows(c, store::layoutOf<store::ArhRecord>().table());
  });
  // Read after all three hosts have finished, so the row must have outlasted the import and the
  // counters as well.
  EXPECT_NE(std::find(rows.begin(), rows.end(), "01|SUITE|CUE|C:\\SYF\\cue"), rows.end());
}

// The server drops the host's connections while the registry is written (a server restarted, a
// network cut): the write is abandoned whole, the user is told, and the window goes on; the next
// installation, once the server is back, writes it all.
TEST(Workstations, AConnectionLostInTheRegistryWriteAbandonsItAndTheWindowGoesOn) {
  // The cuts use PostgreSQL's own functions, so there is nothing to run against a file.
  if (!testsOnServer()) GTEST_SKIP() << "needs a server";
  SuiteFolder suite;
  // This local text hides the function of the same name for the rest of the test.
  std::string model;
  // Adding 10000 and dropping the first digit pads the number: 42 gives 10042, then "f0042". The
  // 5000 names are thus distinct and exactly five characters long, so cutting to a five-character
  // code merges none of them.
  for (int n = 0; n < 5000; ++n)
    model += "f" + std::to_string(10000 + n).substr(1) + "    PathSyf\r\n";
  suite.writeOnC("C:\\m\\Archivos.mdl", model);
  std::vector<std::string> before;
  suite.withDatabase([&](store::Connection& c) {
    before = tableRows(c, store::layoutOf<store::ArhRecord>().table());
  });
  // "show ?Button3" stands between the two accepts as a marker: its line in the transcript tells
  // the test that the verify step is over.
  const std::string script = std::string("start TAVO:INSTARH\n") + kFileFolders +
                             "accept Verificar\nshow ?Button3\naccept Aceptar\n"
                             "show ?GLO:TIPOARH\nclose\n";
  HostSession host(suite.path());
  host.give(script);
  // Waiting for the marker keeps the cuts away from the start and the verify step, so that they
  // fall in or near the registry write.
  ASSERT_TRUE(host.waitForLine("control ?Button3")) << host.transcript() << host.errors();
  // Every connection of the suite to its database is cut, again and again, until the write
  // has failed.
  std::atomic<bool> cutting{true};
  // The flag is atomic because this thread reads it while the test's own thread clears it.
  std::thread cutter([&] {
    while (cutting) {
      // The conditions limit the cuts to connections to this database that call themselves "tavo".
      suite.outsideRows(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
          "current_database() AND application_name = 'tavo'");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  bool failed = host.waitForLine("error ", 0, 120);
  // The thread is stopped and joined before the assertion below. A failed ASSERT returns from the
  // test, and destroying a thread that is still joinable would end the whole program.
  cutting = false;
  cutter.join();
  ASSERT_TRUE(failed) << host.transcript() << host.errors();
  HostRun run = host.finish(300);
  EXPECT_NE(run.exitCode, 0) << "a data-file error ends the script with its own code";
  std::vector<std::string> errors = run.lines("error host Tavo:InstARH ARH ");
  ASSERT_FALSE(errors.empty()) << run.transcript;
  // The first error has to name the connection; later ones may only follow from it.
  EXPECT_NE(errors.front().find("conexión"), std::string::npos) << errors.front();
  // The script's own "close" still reaches the window, so the failure ended neither the host nor
  // the assistant.
  EXPECT_TRUE(run.has("close Tavo:InstARH response 2")) << run.errors;
  std::vector<std::string> after;
  suite.withDatabase([&](store::Connection& c) {
    after = tableRows(c, store::layoutOf<store::ArhRecord>().table());
  });
  // Rows stored before the cut would show here: the 5000 files must be written in full or not at
  // all.
  EXPECT_EQ(after, before) << "nothing of the write is stored";

  // The same script runs again in a new host with the cuts stopped, so the earlier failure must
  // have left nothing that blocks it.
  HostRun again = suite.run(script);
  EXPECT_EQ(again.exitCode, 0) << again.errors << again.transcript;
  suite.withDatabase([&](store::Connection& c) {
    after = tableRows(c, store::layoutOf<store::ArhRecord>().table());
  });
  // Each model line adds one new row. Registered files the model does not name may get another
  // location, but they add no row.
  EXPECT_EQ(after.size(), before.size() + 5000);
}

}  // namespace
}  // namespace tavo::test
