/*
 * Runs copyFile on real files in a temporary tree and checks both the log text and the bytes on
 * disk. The fixture supplies one source archive and an empty target folder, and each test adds the
 * files its case needs. Besides good copies, the tests check that refused or failed ones leave the
 * old target and its folder as they were.
 */
#include "batch/copy_command.h"

#include <gtest/gtest.h>

#include "batch/batch_test_support.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

class CopyFileTest : public test::BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // Every byte value, and more than one read's worth, so that nothing is translated or cut.
    for (int i = 0; i < (3 << 20) / 256 + 7; ++i) {
      // 12295 rounds of 256 bytes make 3147520 bytes: three full 1 MiB reads and a last one of
      // 1792.
      for (int b = 0; b < 256; ++b) content_.push_back(static_cast<char>(b));
    }
    write("ZIP/datos.zip", content_);
    makeFolder("APP/DAT");
  }
  std::string content_;
};

TEST_F(CopyFileTest, IntoAFolderKeepsTheName) {
  for (const char* target : {"C:\\APP\\DAT\\", "C:\\APP\\DAT", "c:\\app\\dat\\"}) {
    // Takes away the copy of the previous round, so each spelling of the target has to create the
    // file itself.
    fs::remove(onC("APP/DAT/datos.zip"));
    // The source is typed in capitals, but the copy takes the name the file has on disk.
    EXPECT_EQ(copyFile("C:\\ZIP\\DATOS.ZIP", target, drives_), "copiado a C:\\APP\\DAT\\datos.zip")
        << target;
    EXPECT_EQ(read("APP/DAT/datos.zip"), content_);
  }
}

TEST_F(CopyFileTest, ToAnotherNameAndOverExistingFilesWhateverTheirCase) {
  EXPECT_EQ(copyFile("C:\\ZIP\\datos.zip", "C:\\APP\\DAT\\otro.bin", drives_),
            "copiado a C:\\APP\\DAT\\otro.bin");
  EXPECT_EQ(read("APP/DAT/otro.bin"), content_);

  // The existing target differs from the source in case alone; it must be overwritten under its
  // own spelling, with no second file beside it.
  write("APP/DAT/DATOS.ZIP", "old");
  EXPECT_EQ(copyFile("C:\\ZIP\\datos.zip", "C:\\APP\\DAT\\", drives_),
            "copiado a C:\\APP\\DAT\\DATOS.ZIP");
  EXPECT_EQ(read("APP/DAT/DATOS.ZIP"), content_);
  EXPECT_FALSE(exists("APP/DAT/datos.zip"));
  // The copy keeps its source's time, as the command interpreter's does.
  EXPECT_EQ(fs::last_write_time(onC("APP/DAT/DATOS.ZIP")),
            fs::last_write_time(onC("ZIP/datos.zip")));
}

TEST_F(CopyFileTest, ErrorsCreateNothing) {
  // The rows stop at different checks: missing source, folder as source, missing target folder
  // with and without a file name, unknown drive, and a file copied onto itself.
  struct {
    const char* source;
    const char* target;
    const char* outcome;
  } cases[] = {
      {"C:\\ZIP\\nada.zip", "C:\\APP\\", "error: no existe C:\\ZIP\\nada.zip"},
      {"C:\\ZIP", "C:\\APP\\", "error: no es un archivo: C:\\ZIP"},
      {"C:\\ZIP\\datos.zip", "C:\\APP\\NUEVA\\", "error: no existe la carpeta C:\\APP\\NUEVA\\"},
      {"C:\\ZIP\\datos.zip", "C:\\APP\\NUEVA\\x.zip",
       "error: no existe la carpeta C:\\APP\\NUEVA\\"},
      {"C:\\ZIP\\datos.zip", "Q:\\APP\\", "error: no existe la unidad de Q:\\APP\\"},
      {"C:\\ZIP\\datos.zip", "C:\\ZIP\\", "error: no se puede copiar un archivo sobre sí mismo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(copyFile(c.source, c.target, drives_), c.outcome) << c.target;
  EXPECT_FALSE(exists("APP/NUEVA"));
  // The source was also the target of the last row, so this shows that the refusal came before
  // anything was written.
  EXPECT_EQ(read("ZIP/datos.zip"), content_);
}

TEST_F(CopyFileTest, AWildcardCopiesEveryMatchingFile) {
  write("ZIP/uno.dll", "1");
  write("ZIP/DOS.DLL", "2");
  write("ZIP/LEAME", "sin extension");
  // A folder whose name fits the wildcard, to show that matches are filtered by type.
  makeFolder("ZIP/carpeta.dll");
  makeFolder("APP/DLL");
  EXPECT_EQ(copyFile("C:\\ZIP\\*.dll", "C:\\APP\\DLL\\", drives_),
            "copiados 2 archivos a C:\\APP\\DLL\\");
  EXPECT_EQ(read("APP/DLL/uno.dll"), "1");
  EXPECT_EQ(read("APP/DLL/DOS.DLL"), "2");
  EXPECT_FALSE(exists("APP/DLL/carpeta.dll"));  // folders are never copied
  // Four files: datos.zip, uno.dll, DOS.DLL and LEAME, which has no extension but is taken by
  // "*.*". Two of them overwrite the copies made just before.
  EXPECT_EQ(copyFile("c:\\zip\\*.*", "C:\\APP\\DLL", drives_),
            "copiados 4 archivos a C:\\APP\\DLL\\");
  EXPECT_EQ(read("APP/DLL/LEAME"), "sin extension");
  // One match goes under the target's name; several are never joined into one file.
  EXPECT_EQ(copyFile("C:\\ZIP\\LEA?E", "C:\\APP\\leame.txt", drives_),
            "copiado a C:\\APP\\leame.txt");
  EXPECT_EQ(copyFile("C:\\ZIP\\*.dll", "C:\\APP\\todo.dll", drives_),
            "error: 2 archivos que copiar y C:\\APP\\todo.dll no es una carpeta");
  EXPECT_FALSE(exists("APP/todo.dll"));
  EXPECT_EQ(copyFile("C:\\ZIP\\*.ocx", "C:\\APP\\DLL\\", drives_),
            "error: no existe C:\\ZIP\\*.ocx");
  write("APP/DLL/uno.dll", "viejo");
  // One of the two targets now refuses the copy. DOS.DLL still goes through, hence "1 de 2", and
  // the reason given is that of uno.dll.
  makeReadOnly("APP/DLL/uno.dll");
  EXPECT_EQ(copyFile("C:\\ZIP\\*.dll", "C:\\APP\\DLL\\", drives_),
            "error: copiados 1 de 2 archivos a C:\\APP\\DLL\\ (es de solo lectura: "
            "C:\\APP\\DLL\\uno.dll)");
  EXPECT_EQ(read("APP/DLL/uno.dll"), "viejo");
}

TEST_F(CopyFileTest, LeavesAReadOnlyTarget) {
  write("APP/DAT/datos.zip", "old");
  makeReadOnly("APP/DAT/datos.zip");
  EXPECT_EQ(copyFile("C:\\ZIP\\datos.zip", "C:\\APP\\DAT\\", drives_),
            "error: es de solo lectura: C:\\APP\\DAT\\datos.zip");
  EXPECT_EQ(read("APP/DAT/datos.zip"), "old");
}

TEST_F(CopyFileTest, AFailedWriteLeavesTheOldFileWhole) {
  write("APP/DAT/datos.zip", "old");
  // Mode bits do not hold root back, so the write would succeed and the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  // Without write permission on the folder no new file can be created in it, so the copy fails
  // before the old one is replaced.
  fs::permissions(onC("APP/DAT"), fs::perms::owner_read | fs::perms::owner_exec);
  std::string outcome = copyFile("C:\\ZIP\\datos.zip", "C:\\APP\\DAT\\", drives_);
  // Access is given back before the checks, so a failed expectation does not leave a locked folder
  // behind.
  fs::permissions(onC("APP/DAT"), fs::perms::owner_all);
  EXPECT_EQ(outcome, "error: no se puede escribir C:\\APP\\DAT\\datos.zip (permiso denegado)");
  EXPECT_EQ(read("APP/DAT/datos.zip"), "old");
  // One entry means that no temporary file was left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(onC("APP/DAT")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavo::batch
