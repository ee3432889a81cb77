/*
 * Drives the comment record the way an editor would, with a plain vector of editable lines beside
 * it, and compares the joined result with the whole expected file. The record never sees the
 * editable text until join, so each test must report every deletion and append to both sides in
 * the same order. The last test breaks that agreement on purpose.
 */
#include "filetools/ini_comments.h"

#include <gtest/gtest.h>

namespace tavo::filetools {
namespace {

using Lines = std::vector<std::string>;

// Reads `file` as the editor does: the editable lines it lists, the comments it keeps.
Lines read(IniComments& comments, const Lines& file) {
  comments.clear();
  Lines editable;
  for (const auto& line : file) {
    if (IniComments::isComment(line)) {
      comments.comment(line);
    } else {
      // Called for blank lines too: they count as editable and take a position, which keeps both
      // sides numbered alike.
      comments.editable();
      editable.push_back(line);
    }
  }
  return editable;
}

TEST(IniComments, CommentsGoBackWhereTheyWereWhenNothingChanged) {
  const Lines files[] = {
      {"[MODELOS]", "!comment", "Ofiles=C:\\APP\\O_files.cla"},
      {"!first", "!second", "[A]", "", "k=1", "!last"},
      {"!only comments", "!here"},
      {},
      {"[A]", "! indented text stays  ", "!", "k=1"},
  };
  // The cases include a file of comments alone, where everything stays in the closing group, and
  // an empty file, which must give back no lines.
  for (const auto& file : files) {
    IniComments comments;
    Lines editable = read(comments, file);
    EXPECT_EQ(comments.join(editable), file);
  }
  // The very first character decides, so a leading blank makes the line editable.
  EXPECT_FALSE(IniComments::isComment(" !not a comment"));
  EXPECT_FALSE(IniComments::isComment(""));
}

TEST(IniComments, EditsAroundCommentsKeepEveryComment) {
  const Lines file = {"!head", "[A]", "!about k", "k=1", "j=2", "!tail"};
  struct Case {
    const char* what;
    std::vector<int> removed;  // positions, in order; 0 stands for an append of "new=1"
    Lines expected;
  };
  // Positions refer to the list as it stands after the earlier steps: {1, 1, 1} deletes "[A]",
  // "k=1" and "j=2" in turn, and "!head" is handed on twice before it reaches the closing
  // comments.
  const Case cases[] = {
      {"a deleted line hands its comments to the next one",
       {2},
       {"!head", "[A]", "!about k", "j=2", "!tail"}},
      {"the last line's comments go to the end", {3}, {"!head", "[A]", "!about k", "k=1", "!tail"}},
      {"deleting the first line keeps the head", {1}, {"!head", "!about k", "k=1", "j=2", "!tail"}},
      {"deleting everything leaves the comments in order",
       {1, 1, 1},
       {"!head", "!about k", "!tail"}},
      {"an appended line comes before the closing comments",
       {0},
       {"!head", "[A]", "!about k", "k=1", "j=2", "new=1", "!tail"}},
      {"a position past the end changes nothing",
       {7},
       {"!head", "[A]", "!about k", "k=1", "j=2", "!tail"}},
  };
  for (const auto& c : cases) {
    IniComments comments;
    Lines editable = read(comments, file);
    for (int position : c.removed) {
      if (position == 0) {
        editable.push_back("new=1");
        comments.appended();
      } else {
        comments.removed(static_cast<std::size_t>(position));
        // Position 7 is past the end; removed() ignores it by itself, but the vector's erase needs
        // this guard.
        if (static_cast<std::size_t>(position) <= editable.size()) {
          editable.erase(editable.begin() + position - 1);
        }
      }
    }
    EXPECT_EQ(comments.join(editable), c.expected) << c.what;
  }
}

TEST(IniComments, AListOfAnotherLengthStillLosesNoComment) {
  IniComments comments;
  Lines editable = read(comments, {"!a", "x", "!b", "y", "!c"});
  // Another window emptied or refilled the shared list behind the editor's back.
  EXPECT_EQ(comments.join({}), (Lines{"!a", "!b", "!c"}));
  // "z" is a third line where the record knows two, so it gets no comments and still lands before
  // "!c".
  EXPECT_EQ(comments.join({"x", "y", "z"}), (Lines{"!a", "x", "!b", "y", "z", "!c"}));
}

}  // namespace
}  // namespace tavo::filetools
