/*
 * Compares the batch lines built for installation entries with their full expected text, and the
 * Spanish refusals with theirs. A helper makes each entry from three texts. One test runs a table
 * of accepted entries through the command builder, and the other feeds it operands the command
 * interpreter would read as its own and checks the message for the same kind of input.
 */
#include "install/unzip_batch.h"

#include <gtest/gtest.h>

namespace tavo::install {
namespace {

QbrEntry entry(std::string name, std::string location, std::string function) {
  QbrEntry e;
  e.archivo = std::move(name);
  e.ubicacion = std::move(location);
  e.funcion = std::move(function);
  return e;
}

TEST(UnzipCommand, CopiesOrUnpacksWithTheNamePaddedTo16) {
  struct Case {
    QbrEntry entry;
    std::string zipFolder;
    std::string command;
  };
  // datos.zip has 9 characters, so 7 blanks fill it to 16 and the separator makes 8 before the
  // location; aplicacion_2026v already has 16 and gets the separator alone. The ñ counts as one
  // character: año(1).zip has 10, then 6 + 1 blanks. Case and trailing blanks in "COPY  " do not
  // matter, while an empty function and "copiar" both unpack.
  const Case cases[] = {
      {entry("datos.zip", "C:\\APP\\DAT\\", "copy"), "C:\\ZIP\\",
       "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y"},
      {entry("datos.zip", "C:\\APP\\DAT\\", "COPY  "), "C:\\ZIP\\  ",
       "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y"},
      {entry("progs.zip", "C:\\APP\\", "unzip"), "C:\\ZIP\\",
       "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\"},
      {entry("progs.zip", "C:\\APP\\", ""), "C:\\ZIP\\",
       "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\"},
      {entry("progs.zip", "C:\\APP\\", "copiar"), "C:\\ZIP\\",
       "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\"},
      {entry("aplicacion_2026v", "C:\\APP\\", "unzip"), "C:\\ZIP\\",
       "Pkunzip -o C:\\ZIP\\aplicacion_2026v C:\\APP\\"},
      // Brackets and Spanish letters are plain text and go in as they are.
      {entry("año(1).zip", "C:\\MisDatos\\", "copy"), "C:\\Fuentes[2026]\\",
       "copy C:\\Fuentes[2026]\\año(1).zip       C:\\MisDatos\\ /y"},
      // A copy may name several files at once.
      {entry("*.dll", "C:\\APP\\DLL\\", "copy"), "C:\\ZIP\\",
       "copy C:\\ZIP\\*.dll            C:\\APP\\DLL\\ /y"},
  };
  for (const auto& c : cases) {
    // An empty optional never equals a string, so a refused entry fails here too; the streamed
    // command tells which row it was.
    EXPECT_EQ(unzipCommand(c.entry, c.zipFolder), c.command) << c.command;
  }
}

TEST(UnzipCommand, NoTextTheCommandInterpreterWouldTakeAsItsOwnGoesIn) {
  // Each operand is spoiled in turn: the name, the location, then the zip folder.
  EXPECT_FALSE(unzipCommand(entry("a&b.zip", "C:\\APP\\", "copy"), "C:\\ZIP\\"));
  EXPECT_FALSE(unzipCommand(entry("ab.zip", "C:\\A>B\\", "copy"), "C:\\ZIP\\"));
  EXPECT_FALSE(unzipCommand(entry("ab.zip", "C:\\APP\\", "copy"), "C:\\100%\\"));
  EXPECT_EQ(entryRefusal(entry("a&b.zip", "C:\\APP\\", "copy"), "C:\\ZIP\\"),
            "No se instalará a&b.zip: su nombre lleva \"&\", que el intérprete de órdenes "
            "toma como propio");
  EXPECT_EQ(entryRefusal(entry("ab.zip", "C:\\A|B\\", ""), "C:\\ZIP\\"),
            "No se instalará ab.zip: su ubicación C:\\A|B\\ lleva barra vertical, que el "
            "intérprete de órdenes toma como propio");
  EXPECT_FALSE(entryRefusal(entry("ab.zip", "C:\\APP\\", ""), "C:\\ZIP\\"));
  // The wildcard is refused because this entry unpacks; a copy accepts "*.dll" above.
  EXPECT_EQ(entryRefusal(entry("*.zip", "C:\\APP\\", "unzip"), "C:\\ZIP\\"),
            "No se instalará *.zip: su nombre lleva \"*\", que el intérprete de órdenes toma "
            "como comodín");
  // The folder's trailing blanks are gone from the message.
  EXPECT_EQ(zipFolderRefusal("C:\\Z^P\\   "),
            "La Ubicacion de Fuentes (ZIP) C:\\Z^P\\ lleva \"^\", que el intérprete de órdenes "
            "toma como propio: no se instalará nada desde ella");
  EXPECT_FALSE(zipFolderRefusal("C:\\ZIP\\"));
}

}  // namespace
}  // namespace tavo::install
