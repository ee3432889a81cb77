/*
 * Checks splitScriptLine and parseScriptLine on literal lines: the first cuts a line into words,
 * the second turns one into a command with target, verb, arguments and line number. A comment-only
 * line must give neither command nor error, so that a caller can tell it from a wrong line.
 */
#include "runtime/script/script_parser.h"

#include <gtest/gtest.h>

namespace tavo::rt {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(ScriptParser, SplitsWordsQuotesAndComments) {
  const SplitCase cases[] = {
      {"accept Verificar", {"accept", "Verificar"}},
      {"  type   ?GLO:MODELOTPWI   C:\\m\\x.mdl  ", {"type", "?GLO:MODELOTPWI", "C:\\m\\x.mdl"}},
      {"accept \"Aceptar Cambios\"", {"accept", "Aceptar Cambios"}},
      {"type ?GLO:PATHCIA \"C:\\Mis Datos\\\"", {"type", "?GLO:PATHCIA", "C:\\Mis Datos\\"}},
      // `\"` is a quote inside the argument, except where it ends it, as folders end in "\".
      {"type ?QTX:LINE \"say \\\"hi\\\"!\"", {"type", "?QTX:LINE", "say \"hi\"!"}},
      {"type ?QTX:LINE \"a\\\" b\"", {"type", "?QTX:LINE", "a\\", "b\""}},
      {"type ?LOC:FIND \"\"", {"type", "?LOC:FIND", ""}},
      {"# a comment", {}},
      {"close # the window", {"close"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto words = splitScriptLine(c.line);
    // Stops the test at a failed split, since the next line dereferences the result.
    ASSERT_TRUE(words) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
  // A quote left open gives no result at all, not a partial list of words.
  EXPECT_FALSE(splitScriptLine("type ?X \"open"));
}

TEST(ScriptParser, ReadsTargetVerbAndChecksArguments) {
  // The verb must come back in lower case, while target and argument keep their spelling.
  auto parsed = parseScriptLine("@Tavo:InstARH ACCEPT Verificar", 7);
  ASSERT_TRUE(parsed.command);
  EXPECT_EQ(parsed.command->target, "Tavo:InstARH");
  EXPECT_EQ(parsed.command->verb, "accept");
  EXPECT_EQ(parsed.command->line, 7);
  EXPECT_EQ(parsed.command->arguments, std::vector<std::string>{"Verificar"});

  EXPECT_FALSE(parseScriptLine("# nothing", 1).command);
  EXPECT_TRUE(parseScriptLine("# nothing", 1).error.empty());
  for (const char* bad : {"frobnicate now", "accept", "close now", "check ?X", "@Tavo:X"}) {
    auto p = parseScriptLine(bad, 1);
    EXPECT_FALSE(p.command) << bad;
    EXPECT_FALSE(p.error.empty()) << bad;
  }
}

}  // namespace
}  // namespace tavo::rt
