/*
 * Tests the check of entry names by itself and then whole unpackings, from zip files written on
 * the spot into the fixture's C: drive. Most cases compare the complete outcome text and then look
 * at the disk, because the text alone would not show a stray file or a changed one. Bad entries
 * are mixed with good ones, so that each run also proves that the rest is still unpacked. Damage
 * is made by altering the bytes of a sound archive.
 */
#include "batch/unzip_command.h"

#include <gtest/gtest.h>

#include "batch/batch_test_support.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;
using test::ZipEntry;
using Kind = ZipEntry::Kind;

// The components are compared for refused names as well: "sub/../../a.txt" must give none,
// although "sub" was already collected when ".." turned up.
TEST(EntryPathTest, RefusesWhatWouldLeaveTheFolder) {
  struct {
    const char* name;
    std::vector<std::string> components;
    bool refused;
  } cases[] = {
      {"a.txt", {"a.txt"}, false},
      {"sub/dir/a.txt", {"sub", "dir", "a.txt"}, false},
      {"sub\\a.txt", {"sub", "a.txt"}, false},
      {"./sub//a.txt", {"sub", "a.txt"}, false},
      {"dir/", {"dir"}, false},
      {"../a.txt", {}, true},
      {"sub/../../a.txt", {}, true},
      {"sub\\..\\a.txt", {}, true},
      {"/etc/passwd", {}, true},
      {"\\a.txt", {}, true},
      {"C:/a.txt", {}, true},
      {"c:a.txt", {}, true},
  };
  for (const auto& c : cases) {
    EntryPath path = entryPath(c.name);
    EXPECT_EQ(!path.refusal.empty(), c.refused) << c.name;
    EXPECT_EQ(path.components, c.components) << c.name;
  }
}

class UnzipArchiveTest : public test::BatchTest {
 protected:
  // AYUDA/TEMAS has no entry of its own and must be made from its file's path. VACIA holds nothing
  // and exists only through its folder entry. The outcome counts files alone, hence 3 for these
  // five entries.
  void progsZip(const std::string& relative) {
    test::writeZip(onC(relative), {
                                      {"PROGS.EXE", "programa", Kind::kFile, 0755},
                                      {"LEEME.TXT", "leeme"},
                                      {"AYUDA/", "", Kind::kFolder},
                                      {"AYUDA/TEMAS/indice.txt", "indice"},
                                      {"VACIA/", "", Kind::kFolder},
                                  });
  }
};

TEST_F(UnzipArchiveTest, UnpacksFilesAndFoldersCreatingTheTarget) {
  progsZip("ZIP/progs.zip");
  // Neither APP nor NUEVA exists yet, so both levels have to be created.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\progs.zip", "C:\\APP\\NUEVA\\", drives_),
            "desempaquetado: 3 archivos en C:\\APP\\NUEVA\\");
  EXPECT_EQ(read("APP/NUEVA/PROGS.EXE"), "programa");
  EXPECT_EQ(read("APP/NUEVA/LEEME.TXT"), "leeme");
  EXPECT_EQ(read("APP/NUEVA/AYUDA/TEMAS/indice.txt"), "indice");
  EXPECT_TRUE(fs::is_directory(onC("APP/NUEVA/VACIA")));
  // An executable stays executable; every file keeps the archive's time.
  auto perms = fs::status(onC("APP/NUEVA/PROGS.EXE")).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(onC("APP/NUEVA/LEEME.TXT")).permissions() & fs::perms::owner_exec,
            fs::perms::none);
  EXPECT_EQ(
      fs::last_write_time(onC("APP/NUEVA/LEEME.TXT")),
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1'000'000'000)));
}

TEST_F(UnzipArchiveTest, TheArchiveMayLackItsExtension) {
  progsZip("ZIP/progs.zip");
  // Both the missing ".zip" and the different case have to be overcome to reach progs.zip.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\PROGS", "C:\\APP", drives_),
            "desempaquetado: 3 archivos en C:\\APP\\");
  // A name with an extension is taken as it is.
  test::writeZip(onC("ZIP/datos.dat"), {{"a.dat", "a"}});
  EXPECT_EQ(unzipArchive("C:\\ZIP\\datos.dat", "C:\\APP\\", drives_),
            "desempaquetado: 1 archivo en C:\\APP\\");
  // Only "datos.zip" and "datos" are tried, so datos.dat beside them is not found.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\datos", "C:\\APP\\", drives_),
            "error: no existe el archivo C:\\ZIP\\datos");
}

TEST_F(UnzipArchiveTest, OverwritesWhatIsThereWhateverItsCase) {
  progsZip("ZIP/progs.zip");
  write("APP/progs.exe", "viejo");
  write("APP/ayuda/temas/INDICE.TXT", "viejo");
  write("APP/otro.txt", "se queda");
  EXPECT_EQ(unzipArchive("C:\\ZIP\\progs.zip", "C:\\APP\\", drives_),
            "desempaquetado: 3 archivos en C:\\APP\\");
  EXPECT_EQ(read("APP/progs.exe"), "programa");
  EXPECT_EQ(read("APP/ayuda/temas/INDICE.TXT"), "indice");
  EXPECT_EQ(read("APP/otro.txt"), "se queda");
  // On a file system that tells case apart, these two show that no second copy was made beside the
  // old names.
  EXPECT_FALSE(exists("APP/PROGS.EXE"));
  EXPECT_FALSE(exists("APP/AYUDA"));
}

TEST_F(UnzipArchiveTest, AMissingArchiveIsAnErrorThatCreatesNothing) {
  EXPECT_EQ(unzipArchive("C:\\ZIP\\nada.zip", "C:\\APP\\", drives_),
            "error: no existe el archivo C:\\ZIP\\nada.zip");
  // The archive is looked for first, so the target folder is never made.
  EXPECT_FALSE(exists("APP"));
}

TEST_F(UnzipArchiveTest, ADamagedArchiveLeavesNoHalfFile) {
  test::writeZip(onC("ZIP/progs.zip"), {
                                           {"uno.txt", "PRIMERO completo"},
                                           {"dos.txt", "SEGUNDO completo"},
                                           {"tres.txt", "TERCERO completo"},
                                       });
  // The contents are searched for in the zip's raw bytes, which works only while writeZip stores
  // them uncompressed.
  std::string bytes = read("ZIP/progs.zip");
  write("ZIP/basura.zip", "esto no es un archivo zip");
  // Cut after "SEG": the first entry is whole, the second breaks off in its data and the third is
  // gone.
  write("ZIP/corto.zip", bytes.substr(0, bytes.find("SEGUNDO") + 3));
  // One letter for another keeps every size and offset right, so only the checksum of dos.txt
  // fails.
  bytes[bytes.find("SEGUNDO")] = 'X';
  write("ZIP/crc.zip", bytes);
  write("APP/dos.txt", "el de antes");

  // The words in brackets are libarchive's own and change if the library rewords them.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\basura.zip", "C:\\APP\\NUEVA", drives_),
            "error: archivo dañado o que no es ZIP: C:\\ZIP\\basura.zip (Unrecognized archive "
            "format)");
  EXPECT_FALSE(exists("APP/NUEVA"));

  // A bad entry is not written; those after it still are.
  std::string outcome = unzipArchive("C:\\ZIP\\crc.zip", "C:\\APP\\", drives_);
  // rfind with position 0 tests only the beginning, which leaves the library's reason in brackets
  // out of the comparison.
  EXPECT_EQ(outcome.rfind(
                "desempaquetado: 2 archivos en C:\\APP\\; error: archivo dañado en dos.txt (", 0),
            0u)
      << outcome;
  EXPECT_EQ(read("APP/uno.txt"), "PRIMERO completo");
  EXPECT_EQ(read("APP/dos.txt"), "el de antes");
  EXPECT_EQ(read("APP/tres.txt"), "TERCERO completo");

  // Left over from the run before; removed so that its contents do not stand in for a new
  // unpacking.
  fs::remove(onC("APP/uno.txt"));
  outcome = unzipArchive("C:\\ZIP\\corto.zip", "C:\\APP\\", drives_);
  EXPECT_EQ(outcome.rfind("desempaquetado: 1 archivo en C:\\APP\\; error: archivo dañado", 0), 0u)
      << outcome;
  EXPECT_EQ(read("APP/dos.txt"), "el de antes");
  // Relies on the writer's temporary files having names that start with a dot.
  for (const auto& entry : fs::directory_iterator(onC("APP"))) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file stayed";
  }
}

TEST_F(UnzipArchiveTest, RefusesEntriesThatWouldLandOutside) {
  test::writeZip(onC("ZIP/malo.zip"), {
                                          {"bien.txt", "bien"},
                                          {"../fuera.txt", "fuera"},
                                          {"sub/../../fuera2.txt", "fuera"},
                                          {"/tmp/absoluto.txt", "fuera"},
                                          {"C:\\raiz.txt", "fuera"},
                                          {"enlace", "/etc", Kind::kLink},
                                          {"sub/bien.txt", "bien"},
                                      });
  // The drive entry was written with "\" but is expected with "/", the form in which the reader
  // hands the name over. The link is refused by its type, as its name alone is harmless.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\malo.zip", "C:\\APP\\", drives_),
            "desempaquetado: 2 archivos en C:\\APP\\; rechazada la entrada ../fuera.txt (sale de "
            "la carpeta); rechazada la entrada sub/../../fuera2.txt (sale de la carpeta); "
            "rechazada la entrada /tmp/absoluto.txt (ruta absoluta); rechazada la entrada "
            "C:/raiz.txt (ruta absoluta); rechazada la entrada enlace (es un enlace)");
  EXPECT_EQ(read("APP/bien.txt"), "bien");
  EXPECT_EQ(read("APP/sub/bien.txt"), "bien");
  EXPECT_FALSE(exists("fuera.txt"));
  EXPECT_FALSE(exists("fuera2.txt"));
  EXPECT_FALSE(exists("raiz.txt"));
  EXPECT_FALSE(exists("APP/enlace"));
  // This one looks at the machine's real /tmp, so a file of that name left there by anything else
  // would fail the test.
  EXPECT_FALSE(fs::exists("/tmp/absoluto.txt"));
}

TEST_F(UnzipArchiveTest, NeverWritesThroughALinkOnDisk) {
  makeFolder("FUERA");
  makeFolder("APP");
  // FUERA lies on the same drive, so the entry is refused because it passes through a link,
  // wherever that leads.
  fs::create_directory_symlink(onC("FUERA"), onC("APP/sub"));
  test::writeZip(onC("ZIP/progs.zip"), {{"sub/a.txt", "a"}, {"b.txt", "b"}});
  // The note names the folder on disk and not the entry, because it is made while walking the
  // folders.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\progs.zip", "C:\\APP\\", drives_),
            "desempaquetado: 1 archivo en C:\\APP\\; rechazada C:\\APP\\sub (es un enlace)");
  EXPECT_FALSE(exists("FUERA/a.txt"));
}

TEST_F(UnzipArchiveTest, ReportsWhatItCannotWrite) {
  // The first entry meets a read-only file and the second a file where its folder should go; the
  // third shows that unpacking goes on after both.
  test::writeZip(onC("ZIP/progs.zip"), {{"LEEME.TXT", "nuevo"}, {"DOC/a.txt", "a"}, {"b", "b"}});
  write("APP/LEEME.TXT", "viejo");
  makeReadOnly("APP/LEEME.TXT");
  write("APP/DOC", "un archivo donde iría la carpeta");
  EXPECT_EQ(unzipArchive("C:\\ZIP\\progs.zip", "C:\\APP\\", drives_),
            "desempaquetado: 1 archivo en C:\\APP\\; error: es de solo lectura: "
            "C:\\APP\\LEEME.TXT; error: no es una carpeta: C:\\APP\\DOC");
  EXPECT_EQ(read("APP/LEEME.TXT"), "viejo");
  EXPECT_EQ(read("APP/b"), "b");

  write("ARCHIVO", "x");
  // Here the target itself is a file, which ends the run before any entry is read, so the text has
  // no count.
  EXPECT_EQ(unzipArchive("C:\\ZIP\\progs.zip", "C:\\ARCHIVO\\", drives_),
            "error: no es una carpeta: C:\\ARCHIVO\\");
}

}  // namespace
}  // namespace tavo::batch
