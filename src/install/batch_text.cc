/*
 * Decides whether a value can stand in a batch line and words the refusal when it cannot.
 * characterProblem inspects a text and marks what it finds as final or not. batchPath answers a
 * problem that is not final, or an excess of length, by trying short forms and inspecting them
 * again, while batchWord refuses on any problem. The interpreter's characters other than wildcards
 * are listed once, in commandCharacter. No state is kept between calls.
 */
#include "install/batch_text.h"

#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/utf8.h"

namespace tavo::install {

namespace {

bool isWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

std::string describeSeparator(char c) {
  if (c == ' ') return "un espacio";
  if (c == '\t') return "un tabulador";
  return std::string("\"") + c + "\"";
}

// Why `text` cannot go in as it stands because of one of its characters, or nothing. Only the
// interpreter's own characters and wildcards are `final`: no short form helps with them.
struct Problem {
  std::string reason;
  bool final = false;
};

std::optional<Problem> characterProblem(std::string_view text, bool wildcards) {
  // Final problems are looked for first, so that a lesser one earlier in the text does not hide
  // them: "C:\A B&C" is reported for its "&", not for the blank, and no short form is tried.
  if (auto c = commandCharacter(text)) {
    return Problem{
        "lleva " + describeCommandCharacter(*c) + ", que el intérprete de órdenes toma como propio",
        true};
  }
  std::size_t lastSeparator = text.find_last_of("\\/");
  // With wildcards allowed, "C:\APP\*.dbf" has its last component start at 7, where the "*"
  // stands, and passes. "C:\A*\x.dbf" is refused, because its "*" stands at 4, before the start at
  // 6.
  std::size_t lastStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == '*' || text[i] == '?') && !(wildcards && i >= lastStart)) {
      return Problem{
          std::string("lleva \"") + text[i] + "\", que el intérprete de órdenes toma como comodín",
          true};
    }
  }
  for (char c : text) {
    if (isWordSeparator(c)) {
      return Problem{"lleva " + describeSeparator(c) + ", que separa las palabras de una orden"};
    }
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto sequence = utf8::sequenceAt(text, pos);
    std::size_t length = sequence.kind == utf8::Sequence::kValid ? sequence.length : 1;
    std::string_view character = text.substr(pos, length);
    if (sequence.kind != utf8::Sequence::kValid || !isWindows1252Text(character)) {
      return Problem{"lleva la letra " + std::string(character) +
                     ", que los archivos de órdenes no pueden escribir"};
    }
    pos += length;
  }
  return std::nullopt;
}

std::string tooLong(std::size_t width) {
  return "tiene más de " + std::to_string(width) + " caracteres";
}

}  // namespace

std::optional<std::string> forbiddenCharacter(std::string_view text, bool wildcards) {
  auto problem = characterProblem(text, wildcards);
  if (problem && problem->final) return problem->reason;
  return std::nullopt;
}

std::optional<char> commandCharacter(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
      case '|':
      case '<':
      case '>':
      case '^':
      case '%':
      case '"':
      case '\r':
      case '\n':
        return c;
      // The cast below matters where char is signed: a byte of "ñ" such as 0xC3 would otherwise be
      // negative and pass for a control character.
      default:
        // Any other control character but the tab, which only separates words.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return c;
        break;
    }
  }
  return std::nullopt;
}

std::string describeCommandCharacter(char c) {
  if (c == '\r' || c == '\n') return "salto de línea";
  // A message box starts a new line at "|": the character is named, not shown.
  if (c == '|') return "barra vertical";
  if (static_cast<unsigned char>(c) < 0x20) return "un carácter de control";
  return std::string("\"") + c + "\"";
}

BatchValue batchPath(std::string_view path, std::size_t width, bool wildcards) {
  std::string_view text = rtrim(path);
  auto problem = characterProblem(text, wildcards);
  if (!problem && charCount(text) <= width) return {std::string(text), {}};
  if (problem && problem->final) return {{}, problem->reason};
  // Only the components that need it first, so that the rest keeps the names the user knows.
  auto shortPath = toShortPath(text, ShortForm::kWhereNeeded);
  // The partly shortened path is checked again, since the components left long may still keep the
  // whole over the width; if so, the full short form is tried next.
  if (shortPath && !characterProblem(*shortPath, wildcards) && charCount(*shortPath) <= width) {
    return {*shortPath, {}};
  }
  shortPath = toShortPath(text);
  // Without a character problem the text was only too long, so the refusal then speaks of the
  // width instead of the drive.
  if (!shortPath)
    return {{}, problem ? problem->reason + " y su unidad no existe" : tooLong(width)};
  auto shortProblem = characterProblem(*shortPath, wildcards);
  if (shortProblem) {
    return {
        {},
        shortProblem->reason + " en una parte que aún no existe, así que no tiene nombre corto"};
  }
  if (charCount(*shortPath) > width) return {{}, tooLong(width) + ", también en su forma corta"};
  return {*shortPath, {}};
}

BatchValue batchWord(std::string_view word, std::size_t width) {
  std::string_view text = rtrim(word);
  if (auto problem = characterProblem(text, false)) return {{}, problem->reason};
  if (charCount(text) > width) return {{}, tooLong(width)};
  return {std::string(text), {}};
}

}  // namespace tavo::install
