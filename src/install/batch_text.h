// What may go into a line of a batch file, and in what form. The command interpreter gives a few
// characters a meaning of their own (chaining, piping, redirecting, escaping, variables, quoting,
// a new line, wildcards), splits words at blanks, tabs, "," ";" and "=", and the batch file holds
// only the letters of its code page (Windows-1252). No path is quoted: a path that holds a
// separator or a letter the code page lacks, or that is longer than its field, goes in by its
// short (8.3) form; one that cannot (a part of it does not exist yet, or the short form is still
// too long), or that holds a character of the interpreter's own, never reaches a batch line, and
// the user is told why. Nothing is ever cut to fit or written with a letter replaced.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::install {

// The first character of `text` that the command interpreter would take as its own (wildcards
// aside), or nothing.
std::optional<char> commandCharacter(std::string_view text);

// How the character is named in a message to the user ("&", "salto de línea", "barra vertical").
std::string describeCommandCharacter(char c);

// Why `text` can never go into a batch line, whatever its form: it holds a character of the
// interpreter's own, or a wildcard (allowed in the last component with `wildcards`). The reason
// follows the value in a message; nothing when it may go in.
std::optional<std::string> forbiddenCharacter(std::string_view text, bool wildcards = false);

// A value as it goes into a batch line: `text` when `refusal` is empty; else `refusal` says why
// it cannot, to follow the value in a message ("lleva \"*\", que ...").
struct BatchValue {
  std::string text;
  std::string refusal;
  bool refused() const { return !refusal.empty(); }
};

// A path (trailing blanks removed) for a batch operand of at most `width` characters: as it
// stands when it can go in so, else its short form. With `wildcards`, "*" and "?" may stand in
// its last component (a copy of several files).
BatchValue batchPath(std::string_view path, std::size_t width, bool wildcards = false);

// A word that is not a path (a data file's name): as it stands, or refused; it has no short form.
BatchValue batchWord(std::string_view word, std::size_t width);

}  // namespace tavo::install
