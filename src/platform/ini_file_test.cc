/*
 * Checks INI reading and writing at two levels. The text tests work on byte strings in memory,
 * mostly through tables of cases with the expected bytes written out in full, so that line ends
 * and encodings are compared exactly. The fixture's tests go through real files in a temporary
 * working folder, where path lookup, refused writes and the lock between threads come into play.
 * They change the working folder of the whole process, so two of them cannot run at once in one
 * process.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/suite_path.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

TEST(IniTextTest, ReadsKeysAsTheProfileFunctionsDo) {
  // PathModelos stands twice in [MODELOS], and [MODELOS] itself stands twice: a reader that took
  // the last match would return "second", and one that merged the sections would find Later.
  const std::string text =
      "; written by the suite\r\n"
      "Stray=before any section\r\n"
      "[MODELOS]\r\n"
      "PathModelos=C:\\ZULDAT\\\r\n"
      "  MdlArchivos  =   C:\\M\\Archivos.mdl   \r\n"
      ";Ofiles=commented\r\n"
      "NoKeyHere\r\n"
      "Quoted=\"C:\\Con Blancos\\ \"\r\n"
      "Single=' x '\r\n"
      "Unbalanced=\"abc\r\n"
      "Empty=\r\n"
      "PathModelos=second\r\n"
      "[ instalaapl ]\r\n"
      "PathZip=C:\\Zip\\\r\n"
      "[MODELOS]\r\n"
      "Later=only in the second MODELOS\r\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"MODELOS", "Pathmodelos", "C:\\ZULDAT\\"},  // first of two, case ignored
      {"modelos", "MDLARCHIVOS", "C:\\M\\Archivos.mdl"},
      {"MODELOS", "Ofiles", "<default>"},
      {"MODELOS", "NoKeyHere", "<default>"},
      {"MODELOS", "Quoted", "C:\\Con Blancos\\ "},
      {"MODELOS", "Single", " x "},
      {"MODELOS", "Unbalanced", "\"abc"},
      {"MODELOS", "Empty", ""},
      {"INSTALAAPL", "PathZip", "C:\\Zip\\"},
      {" InstalaApl ", "PathZip", "C:\\Zip\\"},
      {"INSTALAAPL", "PathModelos", "<default>"},  // keys do not leak across sections
      {"MODELOS", "Later", "<default>"},           // only the first matching section counts
      {"", "Stray", "before any section"},         // the lines before the first section
      {"MISSING", "PathZip", "<default>"},
  };
  // "<default>" differs from the empty string, which tells "Empty=" (a stored empty value) apart
  // from a key that is missing or has no "=".
  for (const auto& c : cases) {
    EXPECT_EQ(readIniKeyFromText(text, c.section, c.key, "<default>"), c.value)
        << c.section << "/" << c.key;
  }
}

TEST(IniTextTest, EndsLinesAtCrLfOrCr) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    // Key x is in both sections. If a line end were not recognised, the whole text would be one
    // line, and its header name would run to the "]" of [B], so neither value would be found.
    std::string text = std::string("[A]") + end + "x=1" + end + "[B]" + end + "x=2" + end;
    // The line end is shown as a number, since a control character would not be readable in the
    // message: 13 for CR LF and for CR, 10 for LF.
    EXPECT_EQ(readIniKeyFromText(text, "A", "x", "?"), "1") << "end " << static_cast<int>(end[0]);
    EXPECT_EQ(readIniKeyFromText(text, "B", "x", "?"), "2") << "end " << static_cast<int>(end[0]);
  }
  EXPECT_EQ(readIniKeyFromText("[A]\r\nx=last", "A", "x", "?"), "last");  // no final line end
}

TEST(IniTextTest, ComparesNamesAfterDecodingEitherEncoding) {
  // The literal is cut before the "a" because a hex escape takes every hex digit after it: "\xF1a"
  // would be one escape, not the byte F1 and a letter.
  std::string windows1252 =
      "[A\xD1O]\r\nCanci\xF3n=Espa\xF1"
      "a\r\n";
  // The names asked for are UTF-8 while the file's bytes are Windows-1252, so they can only match
  // once the line is decoded, and the value comes back as UTF-8.
  EXPECT_EQ(readIniKeyFromText(windows1252, "año", "CANCIÓN", "?"), "España");
  std::string utf8 = "[AÑO]\r\nCanción=España\r\n";
  EXPECT_EQ(readIniKeyFromText(utf8, "año", "canción", "?"), "España");
  // Parsing starts after the three bytes of the mark, so the first line begins at "[" and counts
  // as a header.
  EXPECT_EQ(readIniKeyFromText("\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "?"), "1");
  // The profile functions match only ASCII letters ignoring case, and read a file without a
  // byte-order mark in the system's code page: these two finds are this program's own.
}

TEST(IniTextTest, ListsASectionInFileOrder) {
  std::string text = "[V]\r\nb = 2\r\n;c=3\r\na='1'\r\nb=again\r\n[W]\r\nd=4\r\n";
  // Both lines of b are listed, though a read of the single key would stop at the first; the
  // comment line is left out and the quotes around 1 are gone.
  IniPairs expected = {{"b", "2"}, {"a", "1"}, {"b", "again"}};
  EXPECT_EQ(readIniSectionFromText(text, "v"), expected);
  EXPECT_TRUE(readIniSectionFromText(text, "X").empty());
  // A key without "=" has no value to list.
  EXPECT_EQ(readIniSectionFromText("[A]\r\nk\r\nj=2\r\n", "A"), (IniPairs{{"j", "2"}}));
}

TEST(IniTextTest, WritesKeysAndKeepsEveryOtherLineByteForByte) {
  // Where a new key lands depends on the last key line seen, which starts out as the header. A
  // section holding only a comment therefore gets its key right under the header, and one with
  // trailing comments gets it above them.
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    // The line written ends CR LF even in a file that uses LF, while its neighbours keep their own
    // ends: X=3 put into "[A]\nx=1\nx=2\n" gives "[A]\nX=3\r\nx=2\n".
    std::string after;
  } cases[] = {
      {"new file", "", "MODELOS", "Ofiles", "C:\\A\\O_files.cla",
       "[MODELOS]\r\nOfiles=C:\\A\\O_files.cla\r\n"},
      {"replace, same case", "[MODELOS]\r\nOfiles=old\r\n", "MODELOS", "Ofiles", "new",
       "[MODELOS]\r\nOfiles=new\r\n"},
      {"replace ignoring case and blanks", "[ modelos ]\nPathModelos = old\nx=1\n", "MODELOS",
       "Pathmodelos", "new", "[ modelos ]\nPathmodelos=new\r\nx=1\n"},
      {"trailing blanks removed, never cut", "", "S", "k", "C:\\A B\\   ",
       "[S]\r\nk=C:\\A B\\\r\n"},
      {"new section at the end, no blank line", "; c\r\n[A]\r\nx=1\r\n", "B", "y", "2",
       "; c\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"last line without line end", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"new key after the last key, before comments and blanks",
       "top text\n[A]\nx=1\n; note\n\n[B]\nz=3\n", "A", "y", "2",
       "top text\n[A]\nx=1\ny=2\r\n; note\n\n[B]\nz=3\n"},
      {"new key into a section without keys", "[A]\r\n; only a comment\r\n[B]\r\n", "A", "y", "2",
       "[A]\r\ny=2\r\n; only a comment\r\n[B]\r\n"},
      {"new key after a header with no line end", "[A]", "a", "y", "2", "[A]\r\ny=2\r\n"},
      {"new key after a last key with no line end", "[A]\rx=1", "A", "y", "2",
       "[A]\rx=1\r\ny=2\r\n"},
      {"replaced last line gets CR LF", "[A]\nx=1", "A", "x", "2", "[A]\nx=2\r\n"},
      {"only the first matching key", "[A]\nx=1\nx=2\n", "A", "X", "3", "[A]\nX=3\r\nx=2\n"},
      {"keys before the first section are not the section's", "x=0\r\n[A]\r\n", "A", "x", "1",
       "x=0\r\n[A]\r\nx=1\r\n"},
      {"Windows-1252 stays Windows-1252",
       "[A]\r\nv=Espa\xF1"
       "a\r\n",
       "A", "w", "año",
       "[A]\r\nv=Espa\xF1"
       "a\r\nw=a\xF1o\r\n"},
      {"UTF-8 stays UTF-8", "[A]\r\nv=España\r\n", "A", "w", "año", "[A]\r\nv=España\r\nw=año\r\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF", "A", "w", "año", "\xEF\xBB\xBF[A]\r\nw=año\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeIniKeyToText(c.before, c.section, c.key, c.value), c.after) << c.name;
    // Reads the expected text back. The value must return without its trailing spaces: in "C:\A
    // B\" followed by three spaces the last other character is at index 6, so the first 7
    // characters are kept.
    EXPECT_EQ(readIniKeyFromText(c.after, c.section, c.key, "?"),
              std::string(c.value).substr(0, std::string(c.value).find_last_not_of(' ') + 1))
        << c.name;
  }
}

// Takes UTF-8 and puts the byte-order mark in front, because the mark alone makes the reader treat
// the bytes as UTF-16.
std::string utf16(std::string_view text) {
  return "\xFF\xFE" + utf8ToUtf16Le(text);
}

// Where the profile functions of the suite's system read and write otherwise than a plain
// reading of the format would: a line without "=", a "]" inside a section's name, a file in
// UTF-16, Ctrl-Z, the section before the first header.
TEST(IniTextTest, AgreesWithTheProfileFunctionsWhereTheyAreParticular) {
  struct Read {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
  } reads[] = {
      {"a key without \"=\" reads as the default", "[A]\r\nk\r\n", "A", "k", "<default>"},
      {"and hides a later line of the key", "[A]\r\n k \r\nk=1\r\n", "A", "K", "<default>"},
      {"a name runs to the last \"]\"", "[a]b]\r\nk=1\r\n", "A]B", "k", "1"},
      {"not to the first one", "[a]b]\r\nk=1\r\n", "a", "k", "<default>"},
      {"UTF-16 by its byte-order mark", utf16("[Año]\r\nk=Peña\r\n"), "Año", "k", "Peña"},
      {"UTF-16 with LF only", utf16("[A]\nx=1\n[B]\nx=2\n"), "B", "x", "2"},
      {"Ctrl-Z is a blank", "[A]\r\n\x1Ak =1\x1A", "A", "k", "1"},
      {"a \"[]\" header is not the section \"\"", "[]\r\nk=1\r\n", "", "k", "<default>"},
  };
  for (const auto& r : reads) {
    EXPECT_EQ(readIniKeyFromText(r.text, r.section, r.key, "<default>"), r.value) << r.name;
  }

  // UTF-16 text is turned into UTF-8, edited and turned back with its mark, so the whole result
  // can be compared. The nameless section has no header to insert after; without keys of its own,
  // its new key goes to the very start.
  struct Write {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } writes[] = {
      {"a key without \"=\" is replaced, not added to", "[A]\r\nk\r\nx=1\r\n", "A", "K", "v",
       "[A]\r\nK=v\r\nx=1\r\n"},
      {"into the section named to the last \"]\"", "[a]b]\r\nk=1\r\n", "a]b", "k", "2",
       "[a]b]\r\nk=2\r\n"},
      {"UTF-16 stays UTF-16", utf16("[A]\r\nk=1\r\n"), "A", "j", "año",
       utf16("[A]\r\nk=1\r\nj=año\r\n")},
      {"a new UTF-16 section", utf16("[A]\r\n"), "Año", "k", "1", utf16("[A]\r\n[Año]\r\nk=1\r\n")},
      {"a new key of the section \"\" opens the file", "[A]\r\nk=1\r\n", "", "j", "2",
       "j=2\r\n[A]\r\nk=1\r\n"},
      {"and replaces one before the first header", "j=1\r\n[A]\r\n", "", "J", "2",
       "J=2\r\n[A]\r\n"},
  };
  for (const auto& w : writes) {
    EXPECT_EQ(writeIniKeyToText(w.before, w.section, w.key, w.value), w.after) << w.name;
  }
}

// The profile functions write a line break as it stands, and the next read finds two lines (a
// value with a lone CR gives a key of its own); such a write is refused here.
TEST(IniTextTest, NeverWritesALineBreak) {
  struct Write {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
  } writes[] = {
      {"a lone CR in a value", "[A]\r\nk=1\r\n", "A", "k", "a\rb"},
      {"a line feed in a key", "[A]\r\n", "A", "k\nj", "1"},
      {"CR LF in a section", "", "A]\r\n[B", "k", "1"},
  };
  for (const auto& w : writes) {
    // The text function has no failure result, so a refusal shows as the input given back
    // unchanged.
    EXPECT_EQ(writeIniKeyToText(w.before, w.section, w.key, w.value), w.before) << w.name;
  }
}

// Gives each test an empty folder as the working folder, which paths such as ".\ZUL.INI" are
// resolved against.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change, as TearDown has no other way to find the folder to return to.
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(temp_.path());
  }
  // Runs before temp_ is destroyed, so the temporary folder is no longer the working folder by
  // then.
  void TearDown() override { std::filesystem::current_path(saved_); }

  test::TempFolder temp_;
  std::filesystem::path saved_;
};

TEST_F(IniFileTest, WritesAndReadsThroughTheWorkingFolder) {
  EXPECT_EQ(readIniKey("MODELOS", "Ofiles", "default", ".\\ZUL.INI"), "default");
  EXPECT_TRUE(writeIniKey("INSTALAAPL", "PathModelos", "C:\\ZULDAT\\  ", ".\\ZUL.INI"));
  EXPECT_EQ(temp_.read("ZUL.INI"), "[INSTALAAPL]\r\nPathModelos=C:\\ZULDAT\\\r\n");
  // The file was created as ZUL.INI; file names, like key names, are found ignoring case.
  EXPECT_EQ(readIniKey("INSTALAAPL", "Pathmodelos", "default", ".\\zul.ini"), "C:\\ZULDAT\\");
  EXPECT_TRUE(writeIniKey("001", "PathCia", "C:\\E1\\", ".\\ZULempr.INI"));
  EXPECT_TRUE(writeIniKey("002", "PathCia", "C:\\E2\\", ".\\ZULempr.INI"));
  EXPECT_EQ(readIniKey("001", "PathCia", "", ".\\ZULEMPR.INI"), "C:\\E1\\");
  EXPECT_EQ(readIniKey("002", "PathCia", "", ".\\ZULEMPR.INI"), "C:\\E2\\");
  EXPECT_EQ(readIniSection("002", ".\\ZULempr.INI"), (IniPairs{{"PathCia", "C:\\E2\\"}}));
  EXPECT_TRUE(readIniSection("002", ".\\missing.ini").empty());
  // Only the file itself is left in the folder: no temporary stays behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(temp_.path())) {
    ++entries;
  }
  // These are ZUL.INI and ZULempr.INI. The reads under other spellings and of missing.ini created
  // nothing.
  EXPECT_EQ(entries, 2);
}

TEST_F(IniFileTest, AValueWithALineBreakIsRefused) {
  temp_.write("ZUL.INI", "[A]\r\nk=1\r\n");
  // Written as it stands, this value would add a key j to the section. The check comes before the
  // file is opened.
  EXPECT_FALSE(writeIniKey("A", "k", "C:\\X\r\nj=2", ".\\ZUL.INI"));
  EXPECT_EQ(temp_.read("ZUL.INI"), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, AFailedWriteLeavesTheFileAsItWas) {
  // A missing folder, and a "folder" that is a file: no temporary can be made beside the target.
  EXPECT_FALSE(writeIniKey("A", "x", "1", ".\\missing\\ZUL.INI"));
  // A write creates a missing file but not a missing folder.
  EXPECT_FALSE(temp_.exists("missing"));
  temp_.write("plainfile", "not a folder");
  EXPECT_FALSE(writeIniKey("A", "x", "1", ".\\plainfile\\ZUL.INI"));
  EXPECT_EQ(temp_.read("plainfile"), "not a folder");
  // A target that is a folder is never replaced.
  temp_.makeFolder("ZUL.INI");
  EXPECT_FALSE(writeIniKey("A", "x", "1", ".\\ZUL.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.at("ZUL.INI")));
  EXPECT_FALSE(writeIniKey("A", "x", "1", "Q:\\ZUL.INI"));  // a drive not in the table
}

TEST_F(IniFileTest, AReadOnlyFolderRefusesTheWrite) {
  if (test::runningAsAdministrator()) GTEST_SKIP() << "permissions do not stop root";
  temp_.write("ro/ZUL.INI", "[A]\r\nx=1\r\n");
  // The file stays readable, but without the write permission no entry can be added to the folder,
  // and the atomic replacement needs a temporary there.
  std::filesystem::permissions(
      temp_.at("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(writeIniKey("A", "x", "2", ".\\ro\\ZUL.INI"));
  // Given back so that the folder's entries can be removed again. EXPECT_FALSE does not leave the
  // test when it fails, so this line is reached either way.
  std::filesystem::permissions(temp_.at("ro"), std::filesystem::perms::owner_all);
  EXPECT_EQ(temp_.read("ro/ZUL.INI"), "[A]\r\nx=1\r\n");
}

TEST_F(IniFileTest, ThreadsWritingOneFileLoseNoKey) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, since the loop changes it while the threads run.
    writers.emplace_back([t] {
      for (int k = 0; k < 10; ++k) {
        writeIniKey("S", "k" + std::to_string(t) + "_" + std::to_string(k), "v", ".\\ZUL.INI");
      }
    });
  }
  for (auto& w : writers) w.join();
  // Four threads with ten distinct keys each make 40. Each write reads and rewrites the whole
  // file, so without the lock one could overwrite a key another had just added.
  EXPECT_EQ(readIniSection("S", ".\\ZUL.INI").size(), 40u);
}

}  // namespace
}  // namespace tavo
