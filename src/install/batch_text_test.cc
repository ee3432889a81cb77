/*
 * Checks that commandCharacter passes ordinary paths, even with blanks, accents and brackets,
 * reports each of nine texts that hold one of its characters, and returns the first of two.
 * describeCommandCharacter must quote "&" but spell out a line break and a bar.
 */
#include "install/batch_text.h"

#include <gtest/gtest.h>

namespace tavo::install {
namespace {

TEST(BatchText, FindsTheCharactersTheCommandInterpreterTakesAsItsOwn) {
  EXPECT_FALSE(commandCharacter("C:\\APP\\progs.zip"));
  EXPECT_FALSE(commandCharacter("C:\\Mis Datos\\año 2026\\(copia) [1].zip"));
  for (std::string_view bad :
       {"a&b", "a|b", "a<b", "a>b", "a^b", "100%", "\"x\"", "a\rb", "a\nb"}) {
    EXPECT_TRUE(commandCharacter(bad)) << bad;
  }
  EXPECT_EQ(commandCharacter("C:\\A&B\\x>y"), '&');
  EXPECT_EQ(describeCommandCharacter('\n'), "salto de línea");
  EXPECT_EQ(describeCommandCharacter('&'), "\"&\"");
  EXPECT_EQ(describeCommandCharacter('|'), "barra vertical");
}

}  // namespace
}  // namespace tavo::install
