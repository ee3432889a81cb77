/*
 * Checks the parser on literal lines, with no files involved. One test covers the splitting into
 * words; a parameterized one sends each ParseCase row through parseBatchLine and compares the
 * kind, the conditions and, for lines that are understood, the operands. The rows form two suites,
 * so a new command form can be covered by adding rows alone.
 */
#include "batch/batch_command.h"

#include <gtest/gtest.h>

namespace tavo::batch {
namespace {

using Kind = BatchCommand::Kind;
using Words = std::vector<std::string>;

// Blanks at both ends, a long run and a space followed by a tab must all vanish without leaving
// empty words, so four words remain.
TEST(SplitWordsTest, RunsOfBlanksSeparateAsOne) {
  EXPECT_EQ(splitWords("  copy C:\\ZIP\\datos.zip        C:\\APP\\ \t/y  "),
            (Words{"copy", "C:\\ZIP\\datos.zip", "C:\\APP\\", "/y"}));
  EXPECT_EQ(splitWords(" \t "), Words{});
}

// Rows fill the fields by position, so a change in their order has to be carried into every row.
struct ParseCase {
  const char* line;
  Kind kind;
  Words existing;
  Words operands;
};

class ParseBatchLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseBatchLineTest, TakesTheLineApart) {
  const ParseCase& c = GetParam();
  BatchCommand command = parseBatchLine(c.line);
  EXPECT_EQ(command.kind, c.kind) << c.line;
  // Compared for refused lines too, because a condition read before the refusal stays in the
  // result.
  EXPECT_EQ(command.existing, c.existing) << c.line;
  // A refused line must only carry some explanation; its wording is not fixed here, and the row's
  // operands are not looked at.
  if (c.kind == Kind::kNotUnderstood) {
    EXPECT_FALSE(command.problem.empty()) << c.line;
  } else {
    EXPECT_EQ(command.operands, c.operands) << c.line;
  }
}

// Each row expects the operands exactly as written, without the fixed words: "COPY a b /Y" leaves
// {"a", "b"}. A program row keeps its own name as the first operand.
INSTANTIATE_TEST_SUITE_P(
    ModuleLines, ParseBatchLineTest,
    ::testing::Values(
        // The application installation's lines: the 16-character name keeps its blanks.
        ParseCase{"copy C:\\ZIP\\datos.zip       C:\\APP\\DAT\\ /y",
                  Kind::kCopy,
                  {},
                  {"C:\\ZIP\\datos.zip", "C:\\APP\\DAT\\"}},
        ParseCase{"Pkunzip -o C:\\ZIP\\progs.zip       C:\\APP\\",
                  Kind::kUnzip,
                  {},
                  {"C:\\ZIP\\progs.zip", "C:\\APP\\"}},
        // The data-file tools' lines.
        ParseCase{"if exist C:\\DAT\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE I=C:\\DAT\\CUE.dat "
                  "O=C:\\DAT\\CUE.dat",
                  Kind::kProgram,
                  {"C:\\DAT\\CUE.dat"},
                  {"CFIL", "S=C:\\APP\\O_files.cla", "L=CUE", "I=C:\\DAT\\CUE.dat",
                   "O=C:\\DAT\\CUE.dat"}},
        ParseCase{"if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*",
                  Kind::kDelete,
                  {"C:\\DAT\\CUE.dat"},
                  {"C:\\DAT\\CUE.k*"}},
        ParseCase{"if exist C:\\DAT\\CUE.dat CCVT IT=Clarion I=C:\\DAT\\CUE.dat O=BASIC "
                  "F=C:\\DAT\\CUE.BAS",
                  Kind::kProgram,
                  {"C:\\DAT\\CUE.dat"},
                  {"CCVT", "IT=Clarion", "I=C:\\DAT\\CUE.dat", "O=BASIC", "F=C:\\DAT\\CUE.BAS"}},
        ParseCase{"if exist C:\\DAT\\CUE.dat CScn I=C:\\DAT\\CUE.dat",
                  Kind::kProgram,
                  {"C:\\DAT\\CUE.dat"},
                  {"CScn", "I=C:\\DAT\\CUE.dat"}},
        // Command words in any case; conditions nest.
        ParseCase{"COPY a b /Y", Kind::kCopy, {}, {"a", "b"}},
        ParseCase{"pkUNZIP -O a b", Kind::kUnzip, {}, {"a", "b"}},
        ParseCase{"DEL x", Kind::kDelete, {}, {"x"}},
        ParseCase{"IF EXIST a if exist b del c", Kind::kDelete, {"a", "b"}, {"c"}},
        ParseCase{"", Kind::kNothing, {}, {}}, ParseCase{"   \t", Kind::kNothing, {}, {}}));

// Word counts decide most of these: "copy a b" has three words and "copy a b c /y" five, where
// four are required. "if not exist a b" is long enough but fails on its second word. "if exist a
// copy b" fails in the inner copy, after which the outer call still adds "a". "rem" has no form of
// its own and so passes as a program name.
INSTANTIATE_TEST_SUITE_P(
    OtherLines, ParseBatchLineTest,
    ::testing::Values(ParseCase{"copy a b", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"copy a b c /y", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"copy a /y", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"Pkunzip a b", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"Pkunzip -o a", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"Del", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"Del a b", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"Del /q a", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"if not exist a b", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"if exist a", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"if exist a copy b", Kind::kNotUnderstood, {"a"}, {}},
                      // A program is found by its name, never by a path.
                      ParseCase{"C:\\APP\\CFIL x", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"../cfil x", Kind::kNotUnderstood, {}, {}},
                      ParseCase{"rem nothing", Kind::kProgram, {}, {"rem", "nothing"}}));

}  // namespace
}  // namespace tavo::batch
