/*
 * Runs the settings functions against real INI files in a temporary folder and compares the
 * returned paths, or the exact bytes of the files. The fixture makes that folder the working
 * folder and gives the shared company values known paths before each test. Both are process-wide
 * state, so these tests cannot share a process with others running at the same time. The table of
 * default paths at the end needs no fixture, since the rule it checks gets its folders as
 * arguments.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/suite_path.h"
#include "suite/shared_values.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo::settings {
namespace {

// Each test works in a folder of its own, as the assistants do in the suite's working folder.
class SettingsTest : public ::testing::Test {
 protected:
  // The old working folder is saved in the initializer list, before the body changes it.
  SettingsTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path());
    setDriveTable(DriveTable());
    suite::values().gloCompania.set("01");
    suite::values().gloPath.set("C:\\APLIC\\EMP01\\");
    suite::values().gloPathdll.set("C:\\APLIC\\DLL\\");
    // Taken after the change of folder, so it names the temporary one. The qualified call avoids
    // settings::currentFolder, the function behind the defaults, so the expected paths are built
    // independently of it.
    here = tavo::currentFolder();
  }
  // Leaving the folder here comes before the members are destroyed, so the temporary folder is no
  // longer the working folder when its object goes.
  ~SettingsTest() override { std::filesystem::current_path(previous_); }

  test::TempFolder folder;
  std::string here;

 private:
  std::filesystem::path previous_;
};

TEST_F(SettingsTest, WithoutFilesEveryKeyHasItsDefaultAndTheFirstWriteMakesTheFiles) {
  FileInstallationSettings s = readFileInstallationSettings();
  // The suffix is 20 characters long, so a temporary folder of up to 40 keeps this default whole
  // within the 60.
  EXPECT_EQ(s.model, here + "\\ZulDat\\Archivos.mdl");
  EXPECT_EQ(s.systemFolder, here + "\\zuldat\\");
  EXPECT_EQ(s.companyFolder, "C:\\APLIC\\EMP01\\");
  EXPECT_EQ(s.generalFolder, "C:\\APLIC\\EMP01\\");
  EXPECT_EQ(s.clarionFolder, here + "\\datos\\");
  EXPECT_EQ(s.libraryFolder, "C:\\APLIC\\DLL\\");

  ApplicationInstallationSettings a = readApplicationInstallationSettings();
  EXPECT_EQ(a.model, here + "\\ZulDat\\DzipMdl.mdl");
  EXPECT_EQ(a.generalFolder, here + "\\");
  EXPECT_EQ(a.systemFolder, here + "\\zuldat\\");
  EXPECT_EQ(a.zipFolder, here + "\\QuesmorZip\\");
  EXPECT_EQ(a.clarionFolder, here + "\\cw20\\obj\\");
  EXPECT_EQ(readDataFileListPath(), "C:\\APLIC\\O_files.cla");

  writeFileInstallationSettings(s);
  // Pins the order of the keys in the write call, the CRLF line ends and the absence of blank
  // lines. The two company keys must appear only in the other file.
  EXPECT_EQ(folder.read("ZUL.INI"),
            "[MODELOS]\r\nMdlArchivos=" + s.model + "\r\nPathModelos=" + s.systemFolder +
                "\r\nPathClarion=" + s.clarionFolder + "\r\nPathDll=" + s.libraryFolder + "\r\n");
  EXPECT_EQ(folder.read("ZULempr.INI"),
            "[01]\r\nPathEmpresa=C:\\APLIC\\EMP01\\\r\nPathCia=C:\\APLIC\\EMP01\\\r\n");
}

TEST_F(SettingsTest, KeysAreFoundWhateverTheirCaseAndCompaniesKeepTheirOwnSections) {
  // Starting from a full read gives the other four keys values to write along with the changed
  // one.
  ApplicationInstallationSettings a = readApplicationInstallationSettings();
  a.systemFolder = "D:\\SISTEMA\\";
  writeApplicationInstallationSettings(a);  // writes "PathModelos", read back as "Pathmodelos"
  EXPECT_EQ(readApplicationInstallationSettings().systemFolder, "D:\\SISTEMA\\");

  FileInstallationSettings first = readFileInstallationSettings();
  first.generalFolder = "C:\\UNO\\";
  first.companyFolder = "C:\\UNO\\ESP\\";
  writeFileInstallationSettings(first);
  suite::values().gloCompania.set("02");
  FileInstallationSettings second = readFileInstallationSettings();
  // The fixture's gloPath is unchanged, so the default for company 02 still names EMP01 and not
  // the folder just stored for 01.
  EXPECT_EQ(second.generalFolder, "C:\\APLIC\\EMP01\\") << "02 has no section yet";
  second.generalFolder = "C:\\DOS\\";
  writeFileInstallationSettings(second);
  suite::values().gloCompania.set("01");
  // Going back to 01 shows that the write for 02 left the section of 01 as it was.
  EXPECT_EQ(readFileInstallationSettings().generalFolder, "C:\\UNO\\");
  EXPECT_EQ(readFileInstallationSettings().companyFolder, "C:\\UNO\\ESP\\");
  suite::values().gloCompania.set("02");
  EXPECT_EQ(readFileInstallationSettings().generalFolder, "C:\\DOS\\");
}

TEST_F(SettingsTest, AStoredValueLongerThanSixtyCharactersIsCut) {
  // The path has 3 + 70 + 1 = 74 characters and its folder is not created, so the expected result
  // is a plain cut that loses the last 14.
  std::string longPath = "C:\\" + std::string(70, 'x') + "\\";
  folder.write("ZUL.INI", "[MODELOS]\r\nOfiles=" + longPath + "\r\n");
  EXPECT_EQ(readDataFileListPath(), longPath.substr(0, 60));
}

TEST_F(SettingsTest, LinesTheModuleDoesNotOwnSurviveEveryWrite) {
  // Holds what a careless rewrite would lose: comments, a line before the first section, trailing
  // blanks after a value, a foreign key and blank lines.
  const std::string before =
      "; escrito por otro programa\r\n"
      "Cabecera suelta\r\n"
      "[OTRA]\r\n"
      "Clave=valor  \r\n"
      "\r\n"
      "[MODELOS]\r\n"
      "; comentario\r\n"
      "Ofiles=C:\\VIEJO\\O_files.cla\r\n"
      "Ajena=1\r\n"
      "\r\n"
      "[FINAL]\r\n"
      "x=y\r\n";
  folder.write("ZUL.INI", before);
  writeDataFileListPath("C:\\NUEVO\\O_files.cla   ");
  // Adds four keys that [MODELOS] lacks. The checks leave their exact place open, but the comment,
  // Ofiles and Ajena must stay adjacent.
  writeFileInstallationSettings(readFileInstallationSettings());
  std::string after = folder.read("ZUL.INI");
  // Compared byte for byte, including the two blanks after "valor": trimming applies to values
  // being stored, not to lines that are kept.
  EXPECT_EQ(after.substr(0, after.find("[MODELOS]")), before.substr(0, before.find("[MODELOS]")));
  EXPECT_NE(after.find("; comentario\r\nOfiles=C:\\NUEVO\\O_files.cla\r\nAjena=1\r\n"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("\r\n[FINAL]\r\nx=y\r\n"), std::string::npos) << after;
  EXPECT_EQ(readDataFileListPath(), "C:\\NUEVO\\O_files.cla");
}

TEST_F(SettingsTest, AFailedWriteNamesItsFileAndLeavesTheOldFile) {
  // The comment of 400 letters makes the file larger than the 100-byte limit below, so rewriting
  // it cannot succeed.
  const std::string before =
      "; " + std::string(400, 'a') + "\r\n[MODELOS]\r\nOfiles=C:\\VIEJO\\O_files.cla\r\n";
  folder.write("ZUL.INI", before);
  // A file-size limit makes every write beyond it fail, for root as for anybody.
  std::optional<std::string_view> failed;
  {
    // The inner block ends the limit before the checks, so that it covers the write alone.
    test::FileSizeLimit limit(100);
    failed = writeDataFileListPath("C:\\OTRO\\O_files.cla");
  }
  EXPECT_EQ(failed, kZulIni);
  // Equality of the whole content also rules out a file truncated or half written by the failed
  // attempt.
  EXPECT_EQ(folder.read("ZUL.INI"), before);
}

TEST_F(SettingsTest, LinkedFilesAreWrittenThroughAndReadOnlyOnesLeftAlone) {
  folder.write("compartido/empresas.ini", "[01]\r\nPathCia=C:\\VIEJO\\\r\n");
  // The relative target is resolved from the link's own folder, not from the working folder.
  std::filesystem::create_symlink("compartido/empresas.ini", folder.at("ZULempr.INI"));
  const std::string readOnly = "[MODELOS]\r\nMdlArchivos=C:\\M\\Archivos.mdl\r\n";
  folder.write("ZUL.INI", readOnly);
  std::filesystem::permissions(folder.at("ZUL.INI"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
  // One call meets both cases: ZUL.INI refuses the write, and ZULempr.INI must still be stored.
  writeFileInstallationSettings(
      {"C:\\M\\Otro.mdl", "C:\\SYF\\", "C:\\EMP\\", "C:\\CIA\\", "C:\\CLA\\", "C:\\DLL\\"});
  // Replacing the link by a new file would leave the shared file stale, so the link itself must
  // survive.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.at("ZULempr.INI")));
  // PathCia keeps its line and takes the new value, while PathEmpresa is added after it, although
  // the call lists PathEmpresa first.
  EXPECT_EQ(folder.read("compartido/empresas.ini"),
            "[01]\r\nPathCia=C:\\CIA\\\r\nPathEmpresa=C:\\EMP\\\r\n");
  EXPECT_EQ(folder.read("ZUL.INI"), readOnly);  // whoever runs the test, root too
}

TEST_F(SettingsTest, DefaultsLongerThanTheirFieldTakeTheShortFormOfTheCompanyFolder) {
  // The folder has to exist for its short name to be found.
  folder.makeFolder("Carpeta de las aplicaciones de la suite/EMP01");
  suite::values().gloPath.set(here + "\\Carpeta de las aplicaciones de la suite\\EMP01\\");
  // The long form adds 48 characters to here and the short one 17, so a folder of 13 to 43
  // characters goes over 60 only in the long form.
  EXPECT_EQ(defaultInstallationIniPath(), here + "\\CARPET~1\\Zul.Ini");
  EXPECT_EQ(readDataFileListPath(), here + "\\CARPET~1\\O_files.cla");
  // The short name must still lead to the real folder, whose long name comes back in the native
  // path.
  EXPECT_EQ(toNativePath(defaultInstallationIniPath()),
            folder.path() + "/Carpeta de las aplicaciones de la suite/Zul.Ini");
}

// One row of the table: a company folder and the full path expected when the current folder is
// Z:\suite.
struct DefaultCase {
  const char* companyFolder;
  const char* dataFileList;
};

TEST(SettingsDefaults, TheFolderAboveTheCompanyFolderOrElseTheCurrentFolder) {
  // The first two rows differ only in the closing backslash, yet the second ends one level higher,
  // because its last backslash is the one before EMP01.
  const DefaultCase cases[] = {
      {"C:\\APLIC\\EMP01\\", "C:\\APLIC\\O_files.cla"},
      {"C:\\APLIC\\EMP01", "C:\\O_files.cla"},
      {"C:\\EMP01\\", "C:\\O_files.cla"},
      {"\\EMP01\\", "\\O_files.cla"},
      {"EMP01", "Z:\\suite\\o_files.cla"},
      {"EMP01\\", "Z:\\suite\\o_files.cla"},  // no folder above: never the bare folder name
      {"", "Z:\\suite\\o_files.cla"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        defaultBesideCompanyFolder(c.companyFolder, "Z:\\suite", "O_files.cla", "\\o_files.cla"),
        c.dataFileList)
        << c.companyFolder;
  }
  // The file name is only an argument: the same folder with other names gives the default of the
  // installation file.
  EXPECT_EQ(defaultBesideCompanyFolder("C:\\APLIC\\EMP01\\", "Z:\\s", "Zul.Ini", "\\Zul.Ini"),
            "C:\\APLIC\\Zul.Ini");
}

}  // namespace
}  // namespace tavo::settings
