/*
 * Checks the wildcard matcher alone, on a table of name and pattern pairs, and then the lookups on
 * disk that build on it. The disk tests first make files and folders through their fixture and
 * then ask for them by suite path, resolved with the fixture's drives. A failing row prints its
 * own name, pattern or path, since many rows share one assertion.
 */
#include "batch/path_patterns.h"

#include <gtest/gtest.h>

#include "batch/batch_test_support.h"

namespace tavo::batch {
namespace {

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

class MatchesPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(MatchesPatternTest, MatchesAsTheCommandInterpreter) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// "abcbc" needs the matcher to go back: after "a", the first "bc" fits but leaves "bc" over, so
// "*" has to take "bc" and let the second one end the name.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MatchesPatternTest,
    ::testing::Values(
        PatternCase{"CUE.K01", "CUE.k*", true}, PatternCase{"CUE.KEY", "CUE.k*", true},
        PatternCase{"CUE.k", "CUE.k*", true}, PatternCase{"cue.k02", "CUE.k*", true},
        PatternCase{"CUE.dat", "CUE.k*", false}, PatternCase{"CUEX.K01", "CUE.k*", false},
        PatternCase{"CUE.K01", "CUE.K0?", true}, PatternCase{"CUE.K0", "CUE.K0?", false},
        PatternCase{"CUE.K012", "CUE.K0?", false}, PatternCase{"abcbc", "a*bc", true},
        PatternCase{"abcb", "a*bc", false}, PatternCase{"axbxc", "*x*c", true},
        PatternCase{"", "*", true}, PatternCase{"", "?", false}, PatternCase{"x", "", false},
        // Characters, not bytes, and the Spanish letters ignoring case.
        PatternCase{"año.dat", "A?O.DAT", true}, PatternCase{"AÑO.DAT", "año.*", true},
        PatternCase{"ñ", "??", false},
        // "X.*" takes the name without a dot too, and "*.*" every name.
        PatternCase{"LEAME", "*.*", true}, PatternCase{"leame", "LEAME.*", true},
        PatternCase{"LEAMEX", "LEAME.*", false}, PatternCase{"a.b", "*.*", true},
        PatternCase{"CUE", "CUE.k*", false}));

class PathExistsTest : public test::BatchTest {};

TEST_F(PathExistsTest, FilesAndFoldersWithOrWithoutSeparatorAndWildcards) {
  // With CUE.dat alone in place, "CUE.k*" finds nothing, while "cue.d?t" does, "?" standing for
  // the "a".
  write("DAT/CUE.dat", "x");
  makeFolder("DAT/Sub");
  struct {
    const char* path;
    bool exists;
  } cases[] = {
      {"C:\\DAT\\CUE.dat", true},   {"c:\\dat\\cue.DAT", true}, {"C:\\DAT\\Sub", true},
      {"C:\\DAT\\SUB\\", true},     {"C:\\DAT\\", true},        {"C:\\", true},
      {"C:\\DAT\\CUE.k*", false},   {"C:\\DAT\\cue.d?t", true}, {"C:\\DAT\\*", true},
      {"C:\\DAT\\S*\\", true},      {"C:\\DAT\\CUE.da", false}, {"C:\\DAT\\CUE.dat\\x", false},
      {"C:\\NADA\\CUE.dat", false}, {"Q:\\DAT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pathExists(c.path, drives_), c.exists) << c.path;
}

TEST_F(PathExistsTest, FindsMatchesOnDiskInByteOrder) {
  write("DAT/CUE.K01", "");
  write("DAT/cue.k02", "");
  write("DAT/CUE.dat", "");
  Matches matches = findMatches("C:\\dat\\cue.K*", drives_);
  ASSERT_TRUE(matches.folder);
  EXPECT_EQ(*matches.folder, onC("DAT"));
  // Byte order puts "C" (0x43) before "c" (0x63).
  EXPECT_EQ(matches.names, (std::vector<std::string>{"CUE.K01", "cue.k02"}));
  // A missing folder gives no folder value, which tells it from a folder without matches.
  EXPECT_FALSE(findMatches("C:\\NADA\\*", drives_).folder);
}

}  // namespace
}  // namespace tavo::batch
