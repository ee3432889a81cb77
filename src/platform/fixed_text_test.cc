/*
 * Checks that fixed-width text is measured in characters although it is stored as UTF-8 bytes.
 * Accented letters, malformed bytes and embedded NULs are chosen so that counting bytes, or
 * stopping at a NUL, would give a different answer. Case changes are tested on their own and again
 * through sameName, which builds on the same rules.
 */
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

TEST(FixedTextTest, CountsCharactersNotBytes) {
  // Some literals are split in two because a hex escape would otherwise swallow a following letter
  // such as b as one more digit.
  struct Case {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"canción", 7},
      {"ñandú año", 9},
      {"€", 1},
      {"\xF0\x9F\x98\x80", 1},  // outside the basic plane
      {"a\xFF"
       "b",
       3},          // a malformed byte counts one
      {"\xC3", 1},  // a sequence cut short: its byte counts one
      {"\xE2\x82"
       "a",
       3},
      {std::string(37, 'x') + "é" + std::string(20, 'y'), 58},
  };
  for (const auto& c : cases) EXPECT_EQ(charCount(c.text), c.count) << c.text;
}

TEST(FixedTextTest, TrimsBlanksAndNuls) {
  // The explicit length of 13 keeps the two NULs; built from the pointer alone, the string would
  // end before them.
  EXPECT_EQ(rtrim(std::string("C:\\APLIC\\  \0\0", 13)), "C:\\APLIC\\");
  EXPECT_EQ(rtrim("   "), "");
  EXPECT_EQ(rtrim(" a b "), " a b");
  EXPECT_EQ(ltrim("  a b "), "a b ");
  EXPECT_TRUE(isBlank(std::string(" \0 ", 3)));
  EXPECT_TRUE(isBlank(""));
  EXPECT_FALSE(isBlank(" x "));
}

TEST(FixedTextTest, CutsFitsAndPadsByCharacters) {
  EXPECT_EQ(cut("canción", 6), "canció");
  EXPECT_EQ(cut("año", 10), "año");
  EXPECT_EQ(cut("abc", 0), "");
  // Cutting comes before trimming: four characters leave "ab" and two blanks, and the blanks then
  // go.
  EXPECT_EQ(fit("ab  cd", 4), "ab");
  // Fewer bytes than the width takes the short path, which must still trim.
  EXPECT_EQ(fit("ñ   ", 60), "ñ");
  EXPECT_EQ(pad("ñu", 4), "ñu  ");
  EXPECT_EQ(pad("canción", 3), "can");
  EXPECT_EQ(charCount(pad("canción", 9)), 9u);
}

TEST(FixedTextTest, TakesColumnsByCharacters) {
  std::string line = "12345JOSÉ PEÑA   X";
  EXPECT_EQ(columns(line, 0, 5), "12345");
  // Nine characters but eleven bytes, so X below is character 17 while its byte position is 19.
  EXPECT_EQ(columns(line, 5, 9), "JOSÉ PEÑA");
  EXPECT_EQ(columns(line, 17, 1), "X");
  EXPECT_EQ(columns(line, 17, 10), "X");  // the text ends first
  EXPECT_EQ(columns(line, 40, 3), "");
  // Long ASCII runs before and inside the field, as in the import's lines.
  std::string wide = std::string(300, 'a') + "ñ" + std::string(258, 'b');
  // The ñ is character 300 and fills bytes 300 and 301, so a field starting after it must begin at
  // byte 302.
  EXPECT_EQ(columns(wide, 299, 3), "añb");
  EXPECT_EQ(columns(wide, 301, 258), std::string(258, 'b'));
}

TEST(FixedTextTest, ChangesCaseOfSpanishAndLatin1Letters) {
  // × and ÷ lie 0x20 apart just like a letter and its capital, so without their exceptions one
  // would turn into the other.
  struct Case {
    const char* mixed;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"año", "AÑO", "año"},
      {"canción", "CANCIÓN", "canción"},
      {"Pingüino Ñandú", "PINGÜINO ÑANDÚ", "pingüino ñandú"},
      {"àéîõüýþ", "ÀÉÎÕÜÝÞ", "àéîõüýþ"},
      {"ÿ", "Ÿ", "ÿ"},
      {"×÷ß", "×÷ß", "×÷ß"},  // no case of their own
      {"C:\\Aplic\\Emp01", "C:\\APLIC\\EMP01", "c:\\aplic\\emp01"},
      {"€ x", "€ X", "€ x"},
      {"a\xC3"
       "b",
       "A\xC3"
       "B",
       "a\xC3"
       "b"},  // a malformed byte stays, its neighbours change
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upper(c.mixed), c.upper) << c.mixed;
    // Lowers the upper-case column, not the mixed one, which also shows that the pairs lead back.
    EXPECT_EQ(lower(c.upper), c.lower) << c.mixed;
  }
}

TEST(FixedTextTest, ComparesNamesInUpperCaseWithoutTrailingBlanks) {
  EXPECT_TRUE(sameName("PathModelos", "Pathmodelos"));
  EXPECT_TRUE(sameName("año  ", "AÑO"));
  EXPECT_TRUE(sameName("ÿ", "Ÿ"));
  EXPECT_FALSE(sameName(" año", "AÑO"));  // leading blanks count
  EXPECT_FALSE(sameName("ano", "año"));
  EXPECT_FALSE(sameName("MODELO", "MODELOS"));
}

TEST(FixedTextTest, ReplacesEveryOccurrence) {
  EXPECT_EQ(replaceAll("C:\\A\\B\\", "\\", "/"), "C:/A/B/");
  // Matches do not overlap: after the one at 0 the search resumes at 2, where a single a is left.
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  // An empty pattern returns the text as it is; searching for it would never advance.
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceAll("año", "ñ", "n"), "ano");
}

}  // namespace
}  // namespace tavo
