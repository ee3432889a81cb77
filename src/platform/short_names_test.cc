/*
 * Checks the two short-name functions without touching the file system. One test tries isShortName
 * on single names; the other gives shortNamesOf made-up folder listings, where the position in the
 * list stands for the order of creation.
 */
#include "platform/short_names.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(ShortNames, AValidShortNameIsItsOwnInUpperCase) {
  // "ABCDEFGH.TXT" fills both limits, while "ABCDEFGHI" and "A.TEXT" are one character over.
  // "a.b.c" fails because its extension is taken from the first dot and so holds another dot.
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"ZUL.INI", true},     {"datos", true},        {"año", true},        {"Zul.Ini", true},
      {"CUE.dat", true},     {"ABCDEFGH.TXT", true}, {"ABCDEFGHI", false}, {"A.TEXT", false},
      {"O_files.cla", true}, {"mi suite", false},    {"a.b.c", false},     {".git", false},
      {"a.", false},         {"CUEŁ", false},        {"a*b", false},       {"a?b", false},
      {"a&b", false},        {"a%b", false},         {"O=C:", false},      {"a+b", false},
      {"x~1", true},         {"łódź", false},        {"(1)", true},        {"", false},
      {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isShortName(c.name), c.valid) << c.name;
}

TEST(ShortNames, OtherNamesGetAliasesNumberedInTheOrderTheyWereMade) {
  // Valid names are settled in a first pass, so "MISUIT~1" is taken before "mi suite" is numbered
  // and moves it on to 2. In "łódź" only "ód" survives the character filter.
  auto names = shortNamesOf({"mi suite", "Mis Datos", "MISUIT~1", "datos", "Datos de Ana.txt",
                             "O_files.cla", "łódź", "Ł", ".hidden.conf", "año 2026",
                             "Programas de contabilidad.zip", "DATOS"});
  std::map<std::string, std::string> expected = {
      {"DATOS", "DATOS~1"},  // "datos" was made before it
      {"Datos de Ana.txt", "DATOSD~1.TXT"},
      {"MISUIT~1", "MISUIT~1"},  // its own name, so the aliases go round it
      {"Mis Datos", "MISDAT~1"},
      {"O_files.cla", "O_FILES.CLA"},
      {"Programas de contabilidad.zip", "PROGRA~1.ZIP"},
      {"año 2026", "AÑO202~1"},
      {"datos", "DATOS"},
      {"mi suite", "MISUIT~2"},  // however early: an own name is never taken
      {"łódź", "ÓD~1"},
      {"Ł", "_~1"},
      {".hidden.conf", "HIDDEN~1.CON"},
  };
  EXPECT_EQ(names, expected);
  // Past nine, the start gives up a character for each digit.
  std::vector<std::string> many;
  // All twelve names reduce to "INFORM" and "TXT" and so share one counter.
  for (int i = 10; i < 22; ++i) many.push_back("informe " + std::to_string(i) + ".txt");
  auto aliases = shortNamesOf(many);
  EXPECT_EQ(aliases["informe 10.txt"], "INFORM~1.TXT");
  EXPECT_EQ(aliases["informe 18.txt"], "INFORM~9.TXT");
  // "~10" needs three of the eight places, leaving five for "INFOR".
  EXPECT_EQ(aliases["informe 19.txt"], "INFOR~10.TXT");
}

}  // namespace
}  // namespace tavo
