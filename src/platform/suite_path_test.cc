/*
 * Checks the conversions between suite paths, native paths and short names against real folders on
 * disk. The fixture builds a small tree, maps C: to its root in the process-wide drive table and
 * moves the working folder into "zul", so that relative paths and "C:name" start there. Tests that
 * need other conditions change the table or the working folder themselves and leave the restoring
 * to TearDown. The thread test runs without the fixture and puts the table back itself.
 */
#include "platform/suite_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

// A folder tree of mixed-case names mapped as drive C:, with the working folder in it. The
// working folder and the drive table are put back afterwards.
class SuitePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTable_ = driveTable();
    savedFolder_ = std::filesystem::current_path();
    // Links are resolved because drives are matched component by component: if the system reports
    // the working folder resolved, an unresolved root would not cover it.
    root_ = std::filesystem::canonical(temp_.path()).string();
    temp_.write("Aplic/Emp01/Datos.TXT", "datos");
    temp_.write("zul/ZUL.INI", "[MODELOS]\r\n");
    temp_.makeFolder("Año");
    temp_.makeFolder("Dup");
    temp_.makeFolder("DUP");
    DriveTable table;  // Z: is "/"
    table.map('c', root_);
    setDriveTable(table);
    std::filesystem::current_path(root_ + "/zul");
  }
  // Both settings belong to the process, so later tests would inherit them. The working folder
  // moves out while the tree still exists, as temp_ is destroyed only after TearDown.
  void TearDown() override {
    std::filesystem::current_path(savedFolder_);
    setDriveTable(savedTable_);
  }

  test::TempFolder temp_;
  std::string root_;
  DriveTable savedTable_;
  std::filesystem::path savedFolder_;
};

TEST_F(SuitePathTest, ResolvesSuitePathsAgainstTheDiskIgnoringCase) {
  // A trailing separator shows in the result: "C:\" gives the root plus "/", while ".." from zul
  // gives the bare root. In "C:\aplic\.\..\ZUL\zul.ini" the ".." takes Aplic back, then ZUL is
  // looked up in the root and found as "zul".
  struct Case {
    const char* suitePath;
    const char* native;  // below the drive's folder; nullptr: nothing
  } cases[] = {
      {"C:\\APLIC\\EMP01\\datos.txt", "/Aplic/Emp01/Datos.TXT"},
      {"c:/aplic/emp01/", "/Aplic/Emp01/"},
      {"C:\\aplic/Emp01\\DATOS.txt", "/Aplic/Emp01/Datos.TXT"},
      {"C:\\APLIC\\NUEVO\\x.TXT", "/Aplic/NUEVO/x.TXT"},  // kept as written from the first missing
      {"C:\\NUEVO\\APLIC\\", "/NUEVO/APLIC/"},
      {"C:\\AÑO\\", "/Año/"},
      {"C:\\dup", "/DUP"},  // several matches: the first in byte order
      {"C:\\", "/"},
      {"C:\\..\\..\\aplic", "/Aplic"},  // never above the drive's folder
      {"C:\\aplic\\.\\..\\ZUL\\zul.ini", "/zul/ZUL.INI"},
      {"C:zul.ini", "/zul/ZUL.INI"},  // the working folder lies on C:
      {"C:", "/zul"},
      {".\\ZUL.INI", "/zul/ZUL.INI"},
      {"zul.ini", "/zul/ZUL.INI"},
      {".", "/zul"},
      {"..", ""},
      {"..\\aplic\\emp01", "/Aplic/Emp01"},
      {"..\\..\\..\\aplic", "/Aplic"},
      {"\\aplic\\EMP01\\", "/Aplic/Emp01/"},
      {"\\", "/"},
      {"A:\\cuex.txt", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto native = toNativePath(c.suitePath);
    if (c.native == nullptr) {
      EXPECT_FALSE(native) << c.suitePath;
    } else {
      std::string expected = root_ + c.native;
      if (std::string(c.native) == "/") expected = root_ + "/";
      EXPECT_EQ(native.value_or("<nothing>"), expected) << c.suitePath;
    }
  }
}

TEST_F(SuitePathTest, ResolvesOnOtherDrivesAndTheDefaultOne) {
  EXPECT_EQ(toNativePath("Z:\\"), "/");
  // The root's leading "/" is dropped since "z:\" already supplies a separator; its inner "/" are
  // accepted as separators.
  EXPECT_EQ(toNativePath("z:\\" + root_.substr(1) + "\\APLIC"), root_ + "/Aplic");
  EXPECT_EQ(toNativePath("C:\\aplic\\Emp01"), root_ + "/Aplic/Emp01");
  // A working folder on another drive leaves "C:name" at C:'s folder.
  std::filesystem::current_path("/");
  EXPECT_EQ(toNativePath("C:aplic"), root_ + "/Aplic");
  EXPECT_EQ(toNativePath("\\tmp"), "/tmp");  // the root of Z:, where the working folder lies
}

TEST_F(SuitePathTest, WorkingFolderOutsideEveryDrive) {
  DriveTable onlyC;
  // Z: has to go as well, for its folder "/" would cover the working folder.
  onlyC.clear();
  onlyC.map('C', root_ + "/Aplic");
  setDriveTable(onlyC);
  EXPECT_EQ(currentFolder(), ".");
  // With no covering drive the walk starts at the native root, with the working folder's own
  // components already in place.
  EXPECT_EQ(toNativePath(".\\ZUL.INI"), root_ + "/zul/ZUL.INI");  // relative paths still work
  EXPECT_FALSE(toNativePath("\\x"));                              // no drive to be the root of
  EXPECT_EQ(toNativePath(currentFolder() + "\\zul.ini"), root_ + "/zul/ZUL.INI");
}

TEST_F(SuitePathTest, TurnsNativePathsIntoSuitePathsOfTheClosestDrive) {
  DriveTable table = driveTable();
  table.map('D', root_ + "/Ap");  // a prefix of "Aplic" by letters, not by components
  table.map('E', root_ + "/Aplic/Emp01/");
  setDriveTable(table);
  EXPECT_EQ(toSuitePath(root_ + "/Aplic/x.txt"), "C:\\Aplic\\x.txt");
  // Z:, C: and E: all cover this file; E: wins because its folder has the most components.
  EXPECT_EQ(toSuitePath(root_ + "/Aplic/Emp01/Datos.TXT"), "E:\\Datos.TXT");
  EXPECT_EQ(toSuitePath(root_ + "/Aplic/"), "C:\\Aplic\\");
  EXPECT_EQ(toSuitePath(root_), "C:\\");
  EXPECT_EQ(toSuitePath("/etc/hosts"), "Z:\\etc\\hosts");
  EXPECT_EQ(toSuitePath("/"), "Z:\\");
  EXPECT_FALSE(toSuitePath("relative/path"));
  table.clear();
  setDriveTable(table);
  EXPECT_FALSE(toSuitePath("/etc/hosts"));
}

TEST_F(SuitePathTest, ShowsTheWorkingFolderAsASuitePath) {
  EXPECT_EQ(currentFolder(), "C:\\zul");
  std::filesystem::current_path(root_);
  // The conversion yields "C:\" and the final "\" is removed, so appending "\zuldat\" below gives
  // one separator, not two.
  EXPECT_EQ(currentFolder(), "C:");
  EXPECT_EQ(toNativePath(currentFolder() + "\\zuldat\\"), root_ + "/zuldat/");
  std::filesystem::current_path("/");
  EXPECT_EQ(currentFolder(), "Z:");
}

TEST_F(SuitePathTest, KeepsDriveFoldersNormalised) {
  DriveTable table;
  EXPECT_EQ(table.folderOf('z'), "/");
  table.map('d', "Aplic/../Aplic/");  // relative to the working folder
  table.map('1', "/ignored");
  // The ".." cancels the first "Aplic" by text alone; zul holds no such folder, and mapping does
  // not require one.
  EXPECT_EQ(table.folderOf('D'), root_ + "/zul/Aplic");
  EXPECT_EQ(table.drives().size(), 2u);
  table.clear();
  EXPECT_FALSE(table.folderOf('Z'));
}

TEST_F(SuitePathTest, OperatesOnFilesBySuitePath) {
  EXPECT_TRUE(fileExists("C:\\APLIC\\EMP01\\DATOS.TXT"));
  EXPECT_FALSE(fileExists("C:\\APLIC\\EMP01"));
  EXPECT_TRUE(folderExists("C:\\aplic\\emp01\\"));
  EXPECT_FALSE(folderExists("C:\\aplic\\emp01\\datos.txt"));
  // The five bytes of "datos", as SetUp wrote them.
  EXPECT_EQ(fileSize("c:\\aplic\\emp01\\datos.txt"), 5);
  EXPECT_FALSE(fileSize("C:\\aplic"));
  EXPECT_FALSE(fileExists("A:\\x"));
  EXPECT_TRUE(removeFile("C:\\APLIC\\EMP01\\DATOS.TXT"));
  EXPECT_FALSE(temp_.exists("Aplic/Emp01/Datos.TXT"));
  // The path still resolves, its missing last component kept as written, but there is no file left
  // to remove.
  EXPECT_FALSE(removeFile("C:\\APLIC\\EMP01\\DATOS.TXT"));
}

TEST_F(SuitePathTest, ShortFormsHoldNoBlankAndResolveBackInAnyCase) {
  temp_.write("Mis Datos/Cuentas 2026.dat", "x");
  temp_.makeFolder("mi suite/łódź");
  struct Case {
    const char* suitePath;
    const char* shortPath;
    const char* native;  // below the drive's folder
  } cases[] = {
      {"C:\\Mis Datos\\Cuentas 2026.dat", "C:\\MISDAT~1\\CUENTA~1.DAT",
       "/Mis Datos/Cuentas 2026.dat"},
      {"c:\\mis datos\\", "c:\\MISDAT~1\\", "/Mis Datos/"},
      {"C:\\mi suite\\łódź\\nuevo archivo", "C:\\MISUIT~1\\ÓD~1\\nuevo archivo",
       "/mi suite/łódź/nuevo archivo"},
      {"C:\\aplic\\emp01\\datos.txt", "C:\\APLIC\\EMP01\\DATOS.TXT", "/Aplic/Emp01/Datos.TXT"},
      {"C:\\Mis Datos\\..\\zul\\.\\ZUL.INI", "C:\\MISDAT~1\\..\\ZUL\\.\\ZUL.INI", "/zul/ZUL.INI"},
      {".\\ZUL.INI", ".\\ZUL.INI", "/zul/ZUL.INI"},
  };
  for (const auto& c : cases) {
    // Each row is checked both ways: the long path gives the short one, and the short one leads
    // back to the same entry. "nuevo archivo" does not exist, so it has no short name and keeps
    // its blank.
    EXPECT_EQ(toShortPath(c.suitePath).value_or("<nothing>"), c.shortPath) << c.suitePath;
    EXPECT_EQ(toNativePath(c.shortPath).value_or("<nothing>"), root_ + c.native) << c.shortPath;
  }
  EXPECT_EQ(toNativePath("C:\\misdat~1\\cuenta~1.dat"), root_ + "/Mis Datos/Cuentas 2026.dat");
  EXPECT_FALSE(toShortPath("A:\\x"));
  std::filesystem::current_path(root_ + "/mi suite/łódź");
  // Both components need shortening: "mi suite" for its blank, "łódź" for letters Windows-1252
  // lacks. Those letters, ł and ź, are left out of the short name, hence "ÓD~1".
  EXPECT_EQ(currentShortFolder(), "C:\\MISUIT~1\\ÓD~1");
  EXPECT_EQ(currentFolder(), "C:\\mi suite\\łódź");
}

TEST_F(SuitePathTest, AFolderMadeLaterNeverRenumbersTheOnesBefore) {
  temp_.makeFolder("mi suite b");
  if (!test::keepsBirthTime(temp_.at("mi suite b"))) {
    GTEST_SKIP() << "the file system keeps no birth time";
  }
  EXPECT_EQ(toShortPath("C:\\mi suite b"), "C:\\MISUIT~1");
  // Keeps the two birth times apart, so that the order of creation can be told.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  temp_.makeFolder("mi suite a");  // first in byte order, made last
  // Numbering by name would give ~1 to "mi suite a" now and make a short path stored earlier lead
  // to the wrong folder.
  EXPECT_EQ(toShortPath("C:\\mi suite b"), "C:\\MISUIT~1");
  EXPECT_EQ(toShortPath("C:\\mi suite a"), "C:\\MISUIT~2");
  EXPECT_EQ(toNativePath("C:\\MISUIT~2"), root_ + "/mi suite a");
}

TEST(DriveTableTest, IsSharedSafelyBetweenThreads) {
  DriveTable saved = driveTable();
  std::thread writer([] {
    for (int i = 0; i < 200; ++i) {
      DriveTable t;
      // A new table already holds Z:, so whichever table the reader below copies, "Z:\tmp"
      // resolves.
      t.map('Q', "/q" + std::to_string(i));
      setDriveTable(t);
    }
  });
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(toNativePath("Z:\\tmp").has_value());
  // Joined before restoring, or the writer could still replace the saved table.
  writer.join();
  setDriveTable(saved);
}

}  // namespace
}  // namespace tavo
