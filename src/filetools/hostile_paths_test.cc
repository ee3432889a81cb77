// Every batch writer of the module against paths and names that would add a word to a line:
// each value goes in by a form that is one word of plain Windows-1252 text, or its entry is
// refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "filetools/batch_commands.h"
#include "install/unzip_batch.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "tests/support/temp_folder.h"

namespace tavo::filetools {
namespace {

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(" \t", pos)) != std::string::npos) {
    std::size_t end = line.find_first_of(" \t", pos);
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

class HostilePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = driveTable();
    temp_.makeFolder("Mis Datos");
    temp_.makeFolder("ŁÓDŹ");
    temp_.makeFolder("DAT");
    temp_.write("DAT/CUEŁ.dat", "x");
    temp_.write("DAT/CUEŁ.k01", "x");
    temp_.write("DAT/CUE.k01", "x");
    temp_.makeFolder("ZIP");
    temp_.makeFolder(longFolder_);
    DriveTable table;
    table.map('C', temp_.path());
    setDriveTable(table);
  }
  void TearDown() override { setDriveTable(saved_); }

  test::TempFolder temp_;
  DriveTable saved_;
  const std::string longFolder_ = "carpeta con un nombre largo de mas de sesenta caracteres";
};

TEST_F(HostilePaths, EveryWriterTakesAShortNameOrRefusesTheEntry) {
  struct Case {
    std::string folder;       // a location or folder the module was given
    const char* shortFolder;  // what goes into the lines; nullptr: the entry is refused
  };
  const Case cases[] = {
      {"C:\\DAT\\", "C:\\DAT\\"},
      {"C:\\Mis Datos\\", "C:\\MISDAT~1\\"},
      {"c:\\mis datos\\", "c:\\MISDAT~1\\"},
      {"C:\\ŁÓDŹ\\", "C:\\ÓD~1\\"},
      {"C:\\" + longFolder_ + "\\", "C:\\CARPET~1\\"},
      {"C:\\No Existe\\", nullptr},  // no short form for what does not exist
      {"C:\\DAT\\*\\", nullptr},
      {"C:\\DAT\\CU?\\", nullptr},
      {"C:\\DAT\\CU.dat O=C:\\EVIL\\", nullptr},
      {"C:\\DAT -d\\", nullptr},
      {"C:\\DAT\ttab\\", nullptr},
      {"C:\\DAT\\a,b\\", nullptr},
      {"C:\\DAT\r\nformat C:\\", nullptr},
      {"C:\\DAT\\nuevo&\\", nullptr},
      {"C:\\ČEŠTINA\\", nullptr},  // a letter Windows-1252 lacks, in a folder that does not exist
  };
  const char* types[] = {"Convertir Estructura", "Borrar Llaves", "Crear Llaves", "Convertir BASIC",
                         "Visualizar"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    install::QbrEntry data;
    data.archivo = "CUE";
    data.ubicacion = data.ouput = c.folder + "CUE.dat";
    data.path = c.folder + "CUE";
    for (const char* type : types) {
      SCOPED_TRACE(type);
      auto unsafe = unsafeValue(type, data, "C:\\ZIP\\O_files.cla");
      EXPECT_EQ(unsafe.has_value(), c.shortFolder == nullptr);
      if (unsafe) {
        EXPECT_FALSE(unsafe->reason.empty());
        continue;
      }
      install::QbrEntry plain = data;
      plain.ubicacion = plain.ouput = "C:\\DAT\\CUE.dat";
      plain.path = "C:\\DAT\\CUE";
      auto lines = batchLines(type, data, "C:\\ZIP\\O_files.cla");
      auto plainLines = batchLines(type, plain, "C:\\ZIP\\O_files.cla");
      ASSERT_EQ(lines.size(), plainLines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(wordsOf(lines[i]).size(), wordsOf(plainLines[i]).size()) << lines[i];
        EXPECT_EQ(lines[i], replaceAll(plainLines[i], "C:\\DAT\\", c.shortFolder));
        EXPECT_TRUE(isWindows1252Text(lines[i])) << lines[i];
      }
    }
    // The same folder as an application's target, and as its zip source folder.
    install::QbrEntry archive;
    archive.archivo = "progs.zip";
    archive.ubicacion = c.folder;
    archive.funcion = "unzip";
    auto unpack = install::unzipCommand(archive, "C:\\ZIP\\");
    EXPECT_EQ(unpack.has_value(), c.shortFolder != nullptr);
    EXPECT_EQ(install::entryRefusal(archive, "C:\\ZIP\\").has_value(), c.shortFolder == nullptr);
    if (unpack) {
      EXPECT_EQ(*unpack, "Pkunzip -o C:\\ZIP\\progs.zip        " + std::string(c.shortFolder));
    }
    archive.ubicacion = "C:\\DAT\\";
    auto fromFolder = install::unzipCommand(archive, c.folder);
    EXPECT_EQ(fromFolder.has_value(), c.shortFolder != nullptr);
    EXPECT_EQ(install::zipFolderRefusal(c.folder).has_value(), c.shortFolder == nullptr);
    if (fromFolder) {
      EXPECT_EQ(wordsOf(*fromFolder).size(), 4u) << *fromFolder;
    }
  }
}

TEST_F(HostilePaths, NamesThatWouldAddAWordAreRefused) {
  temp_.write("ZIP/progs.zip -d", "x");  // exists, so its source has a short form
  for (const char* name : {"CU E", "CU\tE", "CU*", "CU?", "O=X", "CU,E", "CU\r\nE", "CUĘ"}) {
    install::QbrEntry data;
    data.archivo = name;
    data.ubicacion = data.ouput = "C:\\DAT\\CUE.dat";
    data.path = "C:\\DAT\\CUE";
    auto unsafe = unsafeValue("Convertir Estructura", data, "C:\\ZIP\\O_files.cla");
    ASSERT_TRUE(unsafe) << name;
    EXPECT_EQ(unsafe->kind, UnsafeValue::Kind::kName) << name;
  }
  struct {
    const char* archive;
    const char* command;  // nullptr: refused
  } archives[] = {
      {"progs.zip -d", "Pkunzip -o C:\\ZIP\\PROGS~1.ZIP      C:\\DAT\\"},
      {"nada.zip -d", nullptr},
      {"a O=b.zip", nullptr},
      {"a?.zip", nullptr},
      {"a\nb.zip", nullptr},
  };
  for (const auto& a : archives) {
    install::QbrEntry archive;
    archive.archivo = a.archive;
    archive.ubicacion = "C:\\DAT\\";
    auto command = install::unzipCommand(archive, "C:\\ZIP\\");
    if (a.command == nullptr) {
      EXPECT_FALSE(command) << a.archive;
      EXPECT_TRUE(install::entryRefusal(archive, "C:\\ZIP\\")) << a.archive;
    } else {
      EXPECT_EQ(command.value_or("<refused>"), a.command);
    }
  }
}

TEST_F(HostilePaths, ALetterTheCodePageLacksNeverBecomesAWildcard) {
  // The data file exists and has a short name; its keys' stem does not, so "Borrar Llaves" can
  // only refuse it rather than delete the keys of CUE as "CUE?.k*" would.
  install::QbrEntry e;
  e.archivo = "CUEŁ";
  e.ubicacion = e.ouput = "C:\\DAT\\CUEŁ.dat";
  e.path = "C:\\DAT\\CUEŁ";
  auto unsafe = unsafeValue("Borrar LLaves", e, "");
  ASSERT_TRUE(unsafe);
  EXPECT_EQ(unsafe->value, "C:\\DAT\\CUEŁ");
  EXPECT_EQ(unsafe->reason,
            "lleva la letra Ł, que los archivos de órdenes no pueden escribir en una parte que "
            "aún no existe, así que no tiene nombre corto");
  // Viewing takes only the data file: its short name goes in.
  EXPECT_FALSE(unsafeValue("Visualizar", e, ""));
  EXPECT_EQ(batchLines("Visualizar", e, ""),
            std::vector<std::string>{"if exist C:\\DAT\\CUE~1.DAT CScn I=C:\\DAT\\CUE~1.DAT"});
  // The name goes in as a word of its own, never by a short form.
  e.path = "C:\\DAT\\CUE";
  auto naming = unsafeValue("Convertir Estructura", e, "");
  ASSERT_TRUE(naming);
  EXPECT_EQ(naming->kind, UnsafeValue::Kind::kName);
}

TEST_F(HostilePaths, OnlyACopyMayNameSeveralFiles) {
  install::QbrEntry libraries;
  libraries.archivo = "*.dll";
  libraries.ubicacion = "C:\\Mis Datos\\";
  libraries.funcion = "copy";
  EXPECT_EQ(install::unzipCommand(libraries, "C:\\ŁÓDŹ\\"),
            "copy C:\\ÓD~1\\*.dll            C:\\MISDAT~1\\ /y");
  libraries.archivo = "mis *.dll";
  EXPECT_EQ(install::entryRefusal(libraries, "C:\\ZIP\\"),
            "No se instalará mis *.dll: su origen C:\\ZIP\\mis *.dll lleva un espacio, que separa "
            "las palabras de una orden en una parte que aún no existe, así que no tiene nombre "
            "corto");
  libraries.archivo = "*.dll";
  libraries.funcion = "unzip";
  EXPECT_TRUE(install::entryRefusal(libraries, "C:\\ZIP\\"));
  // A wildcard in a folder is never a copy of several files.
  libraries.funcion = "copy";
  EXPECT_TRUE(install::zipFolderRefusal("C:\\*\\"));
  EXPECT_FALSE(install::unzipCommand(libraries, "C:\\*\\"));
}

}  // namespace
}  // namespace tavo::filetools
