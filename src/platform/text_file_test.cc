/*
 * Checks line files against real files in a temporary folder: most tests lay down exact bytes or
 * write lines through TextFile, then compare what is on disk or what is read back. The cases cover
 * decoding and line ends, the encoding an appended line takes, buffer boundaries, refused opens,
 * and what is left when a rewrite is cut short. Written content is looked at only after close,
 * since lines wait in memory until then, or in a temporary file when the target is being replaced.
 * Expected text is UTF-8, while expected file content is spelled out byte by byte where the
 * encoding matters.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/held_files.h"
#include "platform/suite_path.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // The suite path of a file in the temporary folder (through the default Z: drive).
  std::string suitePath(std::string_view relative) const {
    return *toSuitePath(temp_.at(relative));
  }

  // Opens for reading only, so it never denies writing to others. A failed open is reported but
  // does not stop the test: readLine then returns false at once and the result is empty.
  std::vector<std::string> readAll(std::string_view relative, std::size_t recordWidth = 0) {
    TextFile file;
    EXPECT_TRUE(file.open(suitePath(relative), TextFile::Access::kRead)) << relative;
    file.setRecordWidth(recordWidth);
    std::vector<std::string> lines;
    for (std::string line; file.readLine(line);) lines.push_back(line);
    return lines;
  }

  // Full paths of the entries whose name starts with a dot, which is how the temporary file of a
  // rewrite shows up.
  std::vector<std::string> hiddenEntries() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(temp_.path())) {
      if (e.path().filename().string().starts_with(".")) found.push_back(e.path().string());
    }
    return found;
  }

  test::TempFolder temp_;
};

TEST_F(TextFileTest, WritesWindows1252AndReadsItBack) {
  TextFile out;
  ASSERT_TRUE(out.create(suitePath("unzip.bat")));
  EXPECT_TRUE(out.writeLine("copy año.zip C:\\DESTINO\\"));
  EXPECT_TRUE(out.writeLine(""));
  EXPECT_TRUE(out.writeLine("€ canción"));
  EXPECT_TRUE(out.close());
  // One byte a character: ñ is F1, € is 80 and ó is F3. The empty line leaves just its CR LF.
  EXPECT_EQ(temp_.read("unzip.bat"), "copy a\xF1o.zip C:\\DESTINO\\\r\n\r\n\x80 canci\xF3n\r\n");
  EXPECT_EQ(readAll("unzip.bat"),
            (std::vector<std::string>{"copy año.zip C:\\DESTINO\\", "", "€ canción"}));
}

TEST_F(TextFileTest, ReadsUtf8WithOrWithoutItsMarkAndEveryLineEnd) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBFuno\r\ndos\r\n", Encoding::kUtf8, {"uno", "dos"}},
      {"año\nniño\r\nfin", Encoding::kUtf8, {"año", "niño", "fin"}},
      {"a\xF1o\nni\xF1o\r\n", Encoding::kWindows1252, {"año", "niño"}},
      {"\n\r\n\n", Encoding::kWindows1252, {"", "", ""}},
      {"a\rb\n", Encoding::kWindows1252, {"a\rb"}},  // a lone CR ends no line
      {"", Encoding::kWindows1252, {}},
  };
  for (const auto& c : cases) {
    temp_.write("f.txt", c.bytes);
    TextFile file;
    ASSERT_TRUE(file.open(suitePath("f.txt")));
    EXPECT_EQ(file.encoding(), c.encoding) << c.bytes;
    // The size counts the byte-order mark and the line ends: the first case is 3 + 5 + 5 = 13
    // bytes.
    EXPECT_EQ(file.size(), static_cast<long long>(c.bytes.size()));
    std::vector<std::string> lines;
    for (std::string line; file.readLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_TRUE(file.close());
  }
}

TEST_F(TextFileTest, ReadsAndWritesUtf16LeByItsMark) {
  auto utf16 = [](std::string_view text) { return "\xFF\xFE" + utf8ToUtf16Le(text); };
  // U+010A holds the byte of a line feed; the long line runs past the read buffer.
  const std::string longLine(600u << 10, 'x');
  // Ċ is stored as 0A 01, and only the pair 0A 00 ends a line, so a search by single bytes would
  // cut this one. The long line takes 1,228,800 bytes against a buffer of 1,048,576.
  temp_.write("u.ini", utf16("uno\r\nĊ=Ω\n" + longLine + "\r\nfin"));
  EXPECT_EQ(readAll("u.ini"), (std::vector<std::string>{"uno", "Ċ=Ω", longLine, "fin"}));

  TextFile file;
  ASSERT_TRUE(file.open(suitePath("u.ini")));
  EXPECT_EQ(file.encoding(), Encoding::kUtf16Le);
  std::string line;
  ASSERT_TRUE(file.readLine(line));
  EXPECT_EQ(file.lineContentBytes(), utf8ToUtf16Le("uno"));
  // Only one line has been read, yet this goes to the end of the file: appends start from the size
  // found at open, not from the reading position.
  EXPECT_TRUE(file.writeLine("ñ"));  // after the last line, which has no line end
  EXPECT_TRUE(file.close());
  EXPECT_EQ(temp_.read("u.ini"), utf16("uno\r\nĊ=Ω\n" + longLine + "\r\nfin\r\nñ\r\n"));

  ASSERT_TRUE(file.create(suitePath("n.ini"), Encoding::kUtf16Le));
  EXPECT_TRUE(file.writeLine("[AÑO]"));
  // The bytes go in as they are, but the line end is still added in UTF-16, so the caller must
  // pass whole UTF-16 LE units.
  EXPECT_TRUE(file.writeLineBytes(utf8ToUtf16Le("k=1")));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(temp_.read("n.ini"), utf16("[AÑO]\r\nk=1\r\n"));
}

TEST_F(TextFileTest, TheFirstByteThatIsNotAsciiDecidesWhereverItIs) {
  // Lines of ASCII past the first 64 KiB, then one that decides.
  std::string ascii;
  // 130 lines of 561 bytes make 72,930, past the 65,536 sampled at open, so open has to leave the
  // encoding undecided.
  for (int i = 0; i < 130; ++i) ascii += std::string(559, 'A') + "\r\n";
  // The Windows-1252 literal is split after D1 because the A that follows would be read as one
  // more hex digit of the escape.
  struct Case {
    std::string last;
    Encoding encoding;
    std::string read;
  } cases[] = {
      {"PEÑA JOSÉ", Encoding::kUtf8, "PEÑA JOSÉ"},
      {"PE\xD1"
       "A JOS\xC9",
       Encoding::kWindows1252, "PEÑA JOSÉ"},
      {"PEÑA JOS\xC9", Encoding::kUtf8, "PEÑA JOSÉ"},  // a later stray byte still reads
  };
  for (const auto& c : cases) {
    temp_.write("f.txt", ascii + c.last + "\r\nfin\r\n");
    std::vector<std::string> lines = readAll("f.txt");
    // The 130 ASCII lines, the deciding one at index 130, and "fin".
    ASSERT_EQ(lines.size(), 132u);
    EXPECT_EQ(lines[130], c.read) << c.last;
    // Asked before the lines are read, the file is read on as far as it takes.
    TextFile file;
    ASSERT_TRUE(file.open(suitePath("f.txt")));
    EXPECT_EQ(file.encoding(), c.encoding) << c.last;
    // An appended line takes the file's encoding.
    EXPECT_TRUE(file.writeLine("Ñ"));
    EXPECT_TRUE(file.close());
    // Ñ comes back only if it was written in the encoding the rest of the file is read in: D1 in
    // Windows-1252, C3 91 in UTF-8.
    EXPECT_EQ(readAll("f.txt").back(), "Ñ") << c.last;
  }
}

TEST_F(TextFileTest, TheSuiteDatabaseAndItsCompanionsAreNeverOpened) {
  temp_.write("suite.db", "SQLite format 3");
  temp_.write("suite.db-shm", "");
  // A second name for the same file: the refusal must hold for the file itself, not just for its
  // path.
  std::filesystem::create_hard_link(temp_.at("suite.db"), temp_.at("otro.txt"));
  holdFile(temp_.at("suite.db"));
  TextFile file;
  for (const char* name : {"suite.db", "suite.db-shm", "otro.txt"}) {
    EXPECT_FALSE(file.open(suitePath(name), TextFile::Access::kRead)) << name;
    EXPECT_FALSE(file.create(suitePath(name))) << name;
  }
  EXPECT_FALSE(file.create(suitePath("suite.db-wal")));  // not made yet, but it is the engine's
  EXPECT_FALSE(temp_.exists("suite.db-wal"));
  letGoOfFile(temp_.at("suite.db"));
  // The same link opens once the hold is gone, so the hold was what refused it.
  EXPECT_TRUE(file.open(suitePath("otro.txt"), TextFile::Access::kRead));
}

TEST_F(TextFileTest, PadsShortRecordsByCharactersAndNeverCuts) {
  temp_.write("emp.txt", "ab\r\nño\r\n123456789\r\n");
  // "ño" is three bytes but two characters, so it gets three blanks to reach five.
  EXPECT_EQ(readAll("emp.txt", 5), (std::vector<std::string>{"ab   ", "ño   ", "123456789"}));
}

TEST_F(TextFileTest, ReadsLinesAcrossItsBuffer) {
  // The CR of the first line end falls on the last byte of the first megabyte read; the second
  // line is longer than the buffer.
  std::string first((1u << 20) - 1, 'x');
  // The file is 4 MiB and 6 bytes long: four full reads, then a fifth with the last y, CR LF and
  // "end". The first line's CR is held over until its LF arrives, and must still be dropped.
  std::string second(3u << 20, 'y');
  temp_.write("big.txt", first + "\r\n" + second + "\r\nend");
  EXPECT_EQ(readAll("big.txt"), (std::vector<std::string>{first, second, "end"}));
}

TEST_F(TextFileTest, DeniesWritingToOtherOpens) {
  temp_.write("model.mdl", "line\r\n");
  TextFile first, second, reader;
  ASSERT_TRUE(first.open(suitePath("model.mdl")));
  EXPECT_FALSE(second.open(suitePath("model.mdl")));  // even in the same process
  EXPECT_FALSE(second.isOpen());
  EXPECT_FALSE(second.create(suitePath("model.mdl")));
  EXPECT_TRUE(reader.open(suitePath("model.mdl"), TextFile::Access::kRead));
  first.close();
  // The reader is still open here; an open for reading does not stand in the way of a writer.
  EXPECT_TRUE(second.open(suitePath("model.mdl")));
}

TEST_F(TextFileTest, RefusesWhatItCannotOpen) {
  TextFile file;
  EXPECT_FALSE(file.open(suitePath("missing.txt")));
  temp_.makeFolder("folder");
  EXPECT_FALSE(file.open(suitePath("folder"), TextFile::Access::kRead));
  EXPECT_FALSE(file.open(suitePath("folder")));
  EXPECT_FALSE(file.create(suitePath("folder")));
  EXPECT_FALSE(file.create(suitePath("missing/out.txt")));
  // The refused create left the object closed, so there is nothing to write to.
  EXPECT_FALSE(file.writeLine("x"));
  EXPECT_FALSE(file.open("Q:\\x.txt"));
  temp_.write("r.txt", "x\r\n");
  ASSERT_TRUE(file.open(suitePath("r.txt"), TextFile::Access::kRead));
  EXPECT_FALSE(file.writeLine("y"));  // opened for reading only
}

TEST_F(TextFileTest, AppendsToAFileOpenedForReadingAndWriting) {
  temp_.write("log.txt", "a\r\nb");  // the last line has no line end
  TextFile file;
  ASSERT_TRUE(file.open(suitePath("log.txt")));
  EXPECT_TRUE(file.writeLine("ñ"));
  EXPECT_TRUE(file.close());
  // The existing text is all ASCII, which counts as Windows-1252, so ñ is the single byte F1. The
  // missing CR LF after "b" is added first, or the two lines would run together.
  EXPECT_EQ(temp_.read("log.txt"), "a\r\nb\r\n\xF1\r\n");
  temp_.write("utf8.txt", "año\r\n");
  ASSERT_TRUE(file.open(suitePath("utf8.txt")));
  EXPECT_TRUE(file.writeLine("niño"));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(temp_.read("utf8.txt"), "año\r\nniño\r\n");
}

TEST_F(TextFileTest, CreatingAfreshReplacesTheFileOnlyAtClose) {
  temp_.write("filcfil.bat", "old\r\n");
  {
    TextFile file;
    ASSERT_TRUE(file.create(suitePath("filcfil.bat")));
    EXPECT_TRUE(file.writeLine("new"));
    EXPECT_EQ(temp_.read("filcfil.bat"), "old\r\n");
    auto hidden = hiddenEntries();
    ASSERT_EQ(hidden.size(), 1u);  // the temporary, hidden, beside the target
    EXPECT_EQ(std::filesystem::path(hidden[0]).parent_path(), temp_.path());
    EXPECT_TRUE(file.close());
  }
  EXPECT_EQ(temp_.read("filcfil.bat"), "new\r\n");
  EXPECT_TRUE(hiddenEntries().empty());
}

TEST_F(TextFileTest, AProcessThatDiesBeforeCloseLeavesTheOldFileWhole) {
  temp_.write("fildel.bat", "old\r\n");
  std::string path = suitePath("fildel.bat");
  int code = test::exitCodeOfCopy([&] {
    TextFile file;
    if (!file.create(path)) return 2;
    // At 2,002 bytes a line, the 524th brings the buffer past 1 MiB and it is flushed, so the
    // process dies with part of the new content in the temporary file and the rest in memory.
    for (int i = 0; i < 1000; ++i) file.writeLine(std::string(2000, 'x'));
    test::dieNow(0);  // dies without closing
  });
  // Code 2 would mean that create failed, and the old content would then prove nothing.
  ASSERT_EQ(code, 0);
  EXPECT_EQ(temp_.read("fildel.bat"), "old\r\n");
}

TEST_F(TextFileTest, AWriteThatFailsLeavesTheOldFileWhole) {
  temp_.write("filcsrt.bat", "old\r\n");
  // A file size limit makes the writes fail part way, as a full disk would.
  bool created, closed;
  {
    test::FileSizeLimit limit(64 << 10);
    TextFile file;
    created = file.create(suitePath("filcsrt.bat"));
    // The first flush, of over 1 MiB, breaks the 64 KiB limit. The failure is remembered, later
    // lines are dropped, and close abandons the temporary file instead of putting it in place.
    for (int i = 0; created && i < 1000; ++i) file.writeLine(std::string(2000, 'x'));
    closed = file.close();
  }
  ASSERT_TRUE(created);
  EXPECT_FALSE(closed);
  EXPECT_EQ(temp_.read("filcsrt.bat"), "old\r\n");
  EXPECT_TRUE(hiddenEntries().empty());
}

}  // namespace
}  // namespace tavo
