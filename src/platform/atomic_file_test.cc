/*
 * Runs the atomic rewrite against real files in temporary folders and checks what is left on disk
 * afterwards. Most checks pair the target's content with a count of the folder's entries, since a
 * forgotten temporary shows up as one entry too many. Some tests go through writeFileAtomically,
 * others drive AtomicFileWriter by hand to look at the state between begin and commit. The refusal
 * and link tests also call replaceRefusal and writeTarget directly, and readWholeFile is tested on
 * missing, empty and non-plain paths.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Counts hidden names too, so a temporary such as ".t.txt.a1B2c3" is included; folders count as
// one entry and are not entered.
int entriesIn(const std::string& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(AtomicFileTest, CreatesAndReplacesWholeFiles) {
  test::TempFolder temp;
  std::string path = temp.at("ZUL.INI");
  // The length is given because the text holds a NUL: 4 + 1 + 3 + 2 = 10 bytes. Without it the
  // string would end after "with".
  std::string bytes("with\0nul\r\n", 10);
  EXPECT_TRUE(writeFileAtomically(path, bytes));
  EXPECT_EQ(temp.read("ZUL.INI"), bytes);
  // Mode 0640 differs from the 0644 that a plain create gives under the common umask of 022, so
  // the check below shows that the mode came from the old file.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(writeFileAtomically(path, "second"));
  EXPECT_EQ(temp.read("ZUL.INI"), "second");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entriesIn(temp.path()), 1);
  std::string back;
  ASSERT_TRUE(readWholeFile(path, back));
  EXPECT_EQ(back, "second");
}

TEST(AtomicFileTest, FailsWithoutTouchingTheOldFile) {
  test::TempFolder temp;
  // The missing target is no reason for refusal; begin fails because the temporary cannot be made
  // in a folder that does not exist.
  EXPECT_FALSE(writeFileAtomically(temp.at("missing/x.ini"), "x"));
  temp.makeFolder("folder");
  EXPECT_FALSE(writeFileAtomically(temp.at("folder"), "x"));
  EXPECT_TRUE(fs::is_directory(temp.at("folder")));

  temp.write("old.ini", "old");
  bool written;
  {
    // The limit lasts for this block, so the checks after it run without it; the result is
    // declared outside to outlive it.
    test::FileSizeLimit limit(4096);
    written = writeFileAtomically(temp.at("old.ini"), std::string(100000, 'x'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(temp.read("old.ini"), "old");
  EXPECT_EQ(entriesIn(temp.path()), 2);  // the folder and the old file; no temporary left
}

TEST(AtomicFileTest, AWriterNotCommittedLeavesNothing) {
  test::TempFolder temp;
  temp.write("t.txt", "old");
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.begin(temp.at("t.txt")));
    EXPECT_TRUE(writer.write("new"));
    // The old file and the temporary stand side by side until commit.
    EXPECT_EQ(entriesIn(temp.path()), 2);
  }
  EXPECT_EQ(temp.read("t.txt"), "old");
  EXPECT_EQ(entriesIn(temp.path()), 1);
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.begin(temp.at("t.txt")));
  writer.abandon();
  EXPECT_FALSE(writer.active());
  // After abandon the writer holds no file, so commit reports failure and leaves the target alone.
  EXPECT_FALSE(writer.commit());
  EXPECT_EQ(entriesIn(temp.path()), 1);
}

TEST(AtomicFileTest, TheNextWriteRemovesOnlyStaleTemporariesOfItsOwnFile) {
  test::TempFolder temp;
  temp.write("Zul.Ini", "old");
  // Left by writers that were killed: removed by the next write of Zul.Ini.
  temp.write(".Zul.Ini.a1B2c3", "half");
  // An empty temporary is what a writer leaves when it dies between creating the file and its
  // first write.
  temp.write(".Zul.Ini.ZZZZZZ", "");
  // Not of the pattern, or of another file: kept.
  const char* kept[] = {".Zul.Ini.abc",   ".Zul.Ini.abcdefg", ".Zul.Ini.ab-cd_",
                        "Zul.Ini.a1B2c3", ".Otro.ini.a1B2c3", ".Zul.Ini.a1B2c3.bak"};
  // These names vary the suffix length and characters, the leading dot, the target name and the
  // ending, one at a time.
  for (const char* name : kept) temp.write(name, "ajeno");
  // A writer still at work holds its temporary: kept, and its commit still succeeds.
  AtomicFileWriter live;
  // This begin already runs the cleaner, so the two stale files go here; the write below then has
  // to spare the temporary that this writer holds.
  ASSERT_TRUE(live.begin(temp.at("Zul.Ini")));
  ASSERT_TRUE(live.write("live"));

  EXPECT_TRUE(writeFileAtomically(temp.at("Zul.Ini"), "new"));
  EXPECT_FALSE(temp.exists(".Zul.Ini.a1B2c3"));
  EXPECT_FALSE(temp.exists(".Zul.Ini.ZZZZZZ"));
  for (const char* name : kept) EXPECT_TRUE(temp.exists(name)) << name;
  EXPECT_EQ(temp.read("Zul.Ini"), "new");
  // The last commit wins: the live writer renames after the other one, so its content replaces
  // "new".
  ASSERT_TRUE(live.commit());
  EXPECT_EQ(temp.read("Zul.Ini"), "live");
  EXPECT_EQ(entriesIn(temp.path()), 1 + static_cast<int>(std::size(kept)));
}

TEST(AtomicFileTest, AWriteThroughALinkReachesItsFileAndKeepsTheLink) {
  test::TempFolder temp;
  temp.write("shared/ZUL.INI", "old");
  fs::permissions(temp.at("shared/ZUL.INI"), fs::perms::owner_read | fs::perms::owner_write);
  temp.makeFolder("suite");
  // A relative link is read from the folder of the link, here suite, not from the working folder.
  fs::create_symlink("../shared/ZUL.INI", temp.at("suite/link1"));
  fs::create_symlink("link1", temp.at("suite/ZUL.INI"));  // a chain of two links
  fs::create_symlink(temp.at("shared/nuevo.ini"), temp.at("suite/dangling"));
  // The path is joined but not normalised, so the ".." stays: suite/ZUL.INI, then suite/link1,
  // then suite/../shared/ZUL.INI.
  EXPECT_EQ(writeTarget(temp.at("suite/ZUL.INI")), temp.at("suite/../shared/ZUL.INI"));
  ASSERT_TRUE(writeFileAtomically(temp.at("suite/ZUL.INI"), "new"));
  EXPECT_TRUE(fs::is_symlink(temp.at("suite/ZUL.INI")));
  EXPECT_TRUE(fs::is_symlink(temp.at("suite/link1")));
  EXPECT_EQ(temp.read("shared/ZUL.INI"), "new");
  EXPECT_EQ(fs::status(temp.at("shared/ZUL.INI")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // The temporary is made beside the file reached, so a leftover would be in shared, not in suite.
  EXPECT_EQ(entriesIn(temp.at("shared")), 1);
  // A link to a file not made yet makes it.
  ASSERT_TRUE(writeFileAtomically(temp.at("suite/dangling"), "made"));
  EXPECT_TRUE(fs::is_symlink(temp.at("suite/dangling")));
  EXPECT_EQ(temp.read("shared/nuevo.ini"), "made");
}

TEST(AtomicFileTest, RefusesWhatIsNoPlainFileAndReadOnlyFilesEvenForRoot) {
  test::TempFolder temp;
  temp.makeFolder("folder");
  ASSERT_TRUE(test::makeNamedPipe(temp.at("fifo")));
  temp.write("readonly.ini", "kept");
  // Root could open this file for writing in spite of its mode, so the refusal has to come from
  // the permission bits themselves.
  fs::permissions(temp.at("readonly.ini"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("fifo", temp.at("to-fifo"));
  // A link to itself, the shortest loop.
  fs::create_symlink("loop", temp.at("loop"));
  struct {
    std::string path;
    ReplaceRefusal refusal;
  } cases[] = {
      {temp.at("folder"), ReplaceRefusal::kNotAFile},
      {temp.at("fifo"), ReplaceRefusal::kNotAFile},
      {temp.at("to-fifo"), ReplaceRefusal::kNotAFile},
      {temp.at("loop"), ReplaceRefusal::kNotAFile},
      {"/dev/null", ReplaceRefusal::kNotAFile},
      {temp.at("readonly.ini"), ReplaceRefusal::kReadOnly},
      {temp.at("missing.ini"), ReplaceRefusal::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replaceRefusal(c.path), c.refusal) << c.path;
    // A missing file is no refusal: begin would succeed for it, so the loop leaves it out.
    if (c.refusal == ReplaceRefusal::kNone) continue;
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.begin(c.path)) << c.path;  // and never waits on the FIFO
  }
  EXPECT_EQ(temp.read("readonly.ini"), "kept");
  EXPECT_EQ(fs::status(temp.at("fifo")).type(), fs::file_type::fifo);
  std::string bytes;
  EXPECT_FALSE(readWholeFile(temp.at("fifo"), bytes));
  // The five are folder, fifo, readonly.ini, to-fifo and loop.
  EXPECT_EQ(entriesIn(temp.path()), 5);  // no temporary left anywhere
}

TEST(AtomicFileTest, ReadsOnlyFiles) {
  test::TempFolder temp;
  std::string bytes;
  EXPECT_FALSE(readWholeFile(temp.at("missing"), bytes));
  EXPECT_FALSE(readWholeFile(temp.path(), bytes));
  temp.write("empty", "");
  // Filled beforehand, so that the check shows an empty file replacing the old content rather than
  // leaving it.
  bytes = "stale";
  EXPECT_TRUE(readWholeFile(temp.at("empty"), bytes));
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace tavo
