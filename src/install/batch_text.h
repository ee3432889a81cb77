// What may go into a line of a batch file as it stands. The command interpreter gives a few
// characters a meaning of their own (chaining, piping, redirecting, escaping, variables, quoting,
// a new line): a name or folder holding one would make the line do something else than the
// command the module writes. Such a text never reaches a batch line; plain names and folders go
// in exactly as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo::install {

// The first character of `text` that the command interpreter would take as its own, or nothing.
std::optional<char> commandCharacter(std::string_view text);

// How the character is named in a message to the user ("&", "salto de línea", "barra vertical").
std::string describeCommandCharacter(char c);

}  // namespace tavo::install
