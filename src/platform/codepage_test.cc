#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

TEST(CodepageTest, DecodesEveryWindows1252Byte) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x41, "A"},
      {0x80, "€"},
      {0x82, "‚"},
      {0x83, "ƒ"},
      {0x85, "…"},
      {0x8A, "Š"},
      {0x8C, "Œ"},
      {0x8E, "Ž"},
      {0x91, "‘"},
      {0x94, "”"},
      {0x96, "–"},
      {0x99, "™"},
      {0x9C, "œ"},
      {0x9F, "Ÿ"},
      {0xA0, "\xC2\xA0"},
      {0xAA, "ª"},
      {0xBA, "º"},
      {0xD1, "Ñ"},
      {0xE1, "á"},
      {0xF1, "ñ"},
      {0xFF, "ÿ"},
      // The five the code page leaves undefined: the control characters of the same value.
      {0x81, "\xC2\x81"},
      {0x8D, "\xC2\x8D"},
      {0x8F, "\xC2\x8F"},
      {0x90, "\xC2\x90"},
      {0x9D, "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << static_cast<int>(c.byte);
  }
}

TEST(CodepageTest, EncodesBackAndMarksWhatTheCodePageLacks) {
  // Every byte survives the round trip, the undefined ones too.
  for (int b = 0; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(byte)), byte) << b;
  }
  EXPECT_EQ(utf8ToWindows1252("canción €"), "canci\xF3n \x80");
  EXPECT_EQ(utf8ToWindows1252("Ж ✓ 😀"), "? ? ?");
  EXPECT_EQ(utf8ToWindows1252("\xEF\xBF\xBD"), "?");
  EXPECT_EQ(utf8ToWindows1252("a\xFF"
                              "b"),
            "a?b");  // malformed input
}

TEST(CodepageTest, ValidatesUtf8) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("plain"));
  EXPECT_TRUE(isValidUtf8("año € 😀"));
  for (const char* bad :
       {"\xC3", "a\xF1o", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
}

TEST(CodepageTest, DetectsTheEncodingOfASample) {
  struct Case {
    std::string sample;
    Encoding encoding;
  } cases[] = {
      {"", Encoding::kWindows1252},
      {"[MODELOS]\r\nOfiles=C:\\A\r\n", Encoding::kWindows1252},  // ASCII only
      {"a\xF1o", Encoding::kWindows1252},
      {"año", Encoding::kUtf8},
      {"\xEF\xBB\xBFplain", Encoding::kUtf8},
      {"\xEF\xBB\xBF"
       "a\xF1o",
       Encoding::kUtf8},  // the mark decides
      // The first byte that is not ASCII decides, whatever follows it.
      {"año a\xF1o", Encoding::kUtf8},
      {"a\xF1o año", Encoding::kWindows1252},
      {"año \xE2\x82", Encoding::kUtf8},
      {std::string(100000, 'a') + "PEÑA", Encoding::kUtf8},
      {std::string(100000, 'a') + "PE\xD1"
                                  "A",
       Encoding::kWindows1252},
      {"plain \xC3", Encoding::kWindows1252},  // a character cut by the end of the file
  };
  for (const auto& c : cases) EXPECT_EQ(detectEncoding(c.sample), c.encoding) << c.sample;
  // Bytes a file goes on after: nothing is decided by ASCII, nor by a character cut at their end.
  EXPECT_EQ(encodingDecidedBy("plain", false), std::nullopt);
  EXPECT_EQ(encodingDecidedBy("plain \xC3", false), std::nullopt);
  EXPECT_EQ(encodingDecidedBy("plain \xC3\xB1", false), Encoding::kUtf8);
  EXPECT_EQ(encodingDecidedBy("plain \xF1 ", false), Encoding::kWindows1252);
}

TEST(CodepageTest, DecodesAndEncodesByEncoding) {
  EXPECT_EQ(decode("a\xF1o", Encoding::kWindows1252), "año");
  EXPECT_EQ(decode("año", Encoding::kUtf8), "año");
  EXPECT_EQ(decode("año a\xF1o", Encoding::kUtf8), "año año");  // a stray byte read as 1252
  EXPECT_EQ(encode("año", Encoding::kWindows1252), "a\xF1o");
  EXPECT_EQ(encode("año", Encoding::kUtf8), "año");
  std::string out = "x";
  appendDecoded("\xF1", Encoding::kWindows1252, out);
  appendEncoded("ñ", Encoding::kWindows1252, out);
  EXPECT_EQ(out, "xñ\xF1");
}

}  // namespace
}  // namespace tavo
