/*
 * Turns one script line into a checked command in two steps: split into words, then match the verb
 * and its argument count against a table. Errors come back as text for the caller to report, and a
 * blank or comment line yields neither command nor error.
 */
#include "runtime/script/script_parser.h"

#include "platform/fixed_text.h"

namespace tavo::rt {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct VerbInfo {
  const char* verb;
  std::size_t minArguments;
  std::size_t maxArguments;
};

// Least and greatest argument counts, the target and verb excluded. The runner indexes arguments
// relying on these limits, so lowering a minimum needs a check there.
constexpr VerbInfo kVerbs[] = {
    {"set", 2, 2},  {"value", 1, 1}, {"call", 1, 16},  {"start", 1, 2},
    {"type", 2, 2}, {"check", 2, 2}, {"accept", 1, 1}, {"select", 2, 2},
    {"mark", 2, 2}, {"key", 1, 1},   {"answer", 1, 1}, {"choose", 1, 1},
    {"post", 1, 1}, {"close", 0, 0}, {"show", 0, 1},   {"wait", 0, 0},
};

}  // namespace

std::optional<std::vector<std::string>> splitScriptLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    // A comment starts only where a word could: `a#b` stays one word.
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i];
        // A quote closes the argument only before a blank or the line's end, so `"a"b"` gives a"b.
        bool endsHere = i + 1 >= line.size() || blank(line[i + 1]);
        // In `"a\"b"` the pair becomes a plain quote. In `"C:\Datos\"` nothing follows the quote,
        // so the backslash is kept and the quote closes.
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"' &&
            !(i + 2 >= line.size() || blank(line[i + 2]))) {
          word += '"';
          i += 2;
          continue;
        }
        if (c == '"' && endsHere) {
          ++i;
          closed = true;
          break;
        }
        word += c;
        ++i;
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < line.size() && !blank(line[i])) word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

ScriptParse parseScriptLine(std::string_view line, int number) {
  ScriptParse result;
  auto words = splitScriptLine(line);
  if (!words) {
    result.error = "comillas sin cerrar";
    return result;
  }
  if (words->empty()) return result;
  ScriptCommand command;
  command.line = number;
  std::size_t next = 0;
  // A lone `@` names no procedure and falls through to be refused as an unknown verb.
  if ((*words)[0].size() > 1 && (*words)[0][0] == '@') {
    command.target = (*words)[0].substr(1);
    next = 1;
  }
  if (next >= words->size()) {
    result.error = "falta la orden después de @" + command.target;
    return result;
  }
  command.verb = lower((*words)[next]);
  command.arguments.assign(words->begin() + static_cast<std::ptrdiff_t>(next + 1), words->end());
  for (const auto& v : kVerbs) {
    if (command.verb != v.verb) continue;
    if (command.arguments.size() < v.minArguments || command.arguments.size() > v.maxArguments) {
      result.error = "la orden '" + command.verb + "' no lleva " +
                     std::to_string(command.arguments.size()) + " argumentos";
      return result;
    }
    result.command = std::move(command);
    return result;
  }
  result.error = "orden desconocida '" + (*words)[next] + "'";
  return result;
}

}  // namespace tavo::rt
