// The script that drives a run without a display: one command a line, "#" starts a comment, an
// argument with blanks is written in double quotes (a `\"` inside stands for `"` unless it ends
// the argument, so "C:\Mis Datos\" reads as it is written). A command may start with @PROCEDURE
// to address the newest open window of that procedure instead of the newest open window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::rt {

struct ScriptCommand {
  int line = 0;
  std::string target;  // the procedure after "@", or empty
  std::string verb;    // lower case
  std::vector<std::string> arguments;
};

struct ScriptParse {
  std::optional<ScriptCommand> command;  // nothing for a blank or comment line
  std::string error;                     // why the line could not be read
};

// Splits one line into words; nothing when a quote is left open.
std::optional<std::vector<std::string>> splitScriptLine(std::string_view line);

ScriptParse parseScriptLine(std::string_view line, int number);

}  // namespace tavo::rt
