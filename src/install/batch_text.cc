#include "install/batch_text.h"

namespace tavo::install {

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
      default:
        break;
    }
  }
  return std::nullopt;
}

std::string describeCommandCharacter(char c) {
  if (c == '\r' || c == '\n') return "salto de línea";
  // A message box starts a new line at "|": the character is named, not shown.
  if (c == '|') return "barra vertical";
  return std::string("\"") + c + "\"";
}

}  // namespace tavo::install
