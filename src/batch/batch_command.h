// One line of a batch file the module writes, taken apart as the command interpreter would take
// it: words separated by runs of blanks, nothing quoted, command words matched ignoring case.
// Only the forms the module writes are understood:
//
//   copy SOURCE TARGET /y
//   Pkunzip -o ARCHIVE FOLDER
//   Del PATTERN
//   if exist PATH COMMAND        (COMMAND any of these forms, "if exist" included)
//   PROGRAM ARGUMENT...          (any other word: an outside program, named without a folder)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::batch {

// The words of a line: spaces and tabs separate them, several as one.
std::vector<std::string> splitWords(std::string_view line);

struct BatchCommand {
  enum class Kind { kNothing, kCopy, kUnzip, kDelete, kProgram, kNotUnderstood };
  Kind kind = Kind::kNothing;
  // Paths of the "if exist" in front of the command, outermost first; every one must exist for
  // the command to run.
  std::vector<std::string> existing;
  // kCopy: source, target. kUnzip: archive, folder. kDelete: the pattern. kProgram: the program's
  // name as written, then its arguments as written.
  std::vector<std::string> operands;
  std::string problem;  // kNotUnderstood: what was expected, in the users' words
};

// A blank line is kNothing.
BatchCommand parseBatchLine(std::string_view line);

}  // namespace tavo::batch
