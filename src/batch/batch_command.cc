/*
 * Takes a line apart in two steps: splitWords cuts it at blanks, then parseWords picks a form by
 * the first word and checks the word count and the fixed words. An "if exist" makes parseWords
 * call itself on the rest, so conditions gather around one inner command. The disk is not touched,
 * and a line that fits no form comes back as a kNotUnderstood value, not as an exception.
 */
#include "batch/batch_command.h"

#include <span>

#include "platform/fixed_text.h"

namespace tavo::batch {
namespace {

bool isBlankChar(char c) {
  return c == ' ' || c == '\t';
}

bool isWord(std::string_view word, std::string_view expected) {
  return upper(word) == upper(expected);
}

BatchCommand notUnderstood(std::string problem) {
  BatchCommand command;
  command.kind = BatchCommand::Kind::kNotUnderstood;
  command.problem = std::move(problem);
  return command;
}

BatchCommand withOperands(BatchCommand::Kind kind, std::vector<std::string> operands) {
  BatchCommand command;
  command.kind = kind;
  command.operands = std::move(operands);
  return command;
}

BatchCommand parseWords(std::span<const std::string> words) {
  using Kind = BatchCommand::Kind;
  // Needs at least one word: parseBatchLine returns early on none, and the "if" branch passes on
  // one or more.
  const std::string& verb = words[0];
  if (isWord(verb, "if")) {
    if (words.size() < 4 || !isWord(words[1], "exist")) {
      return notUnderstood("se espera if exist RUTA ORDEN");
    }
    BatchCommand inner = parseWords(words.subspan(3));
    // The inner call has already stored its own paths, so this one goes in front: "if exist a if
    // exist b del c" has {"b"} here and becomes {"a", "b"}.
    inner.existing.insert(inner.existing.begin(), words[2]);
    return inner;
  }
  if (isWord(verb, "copy")) {
    if (words.size() != 4 || !isWord(words[3], "/y")) {
      return notUnderstood("se espera copy ORIGEN DESTINO /y");
    }
    return withOperands(Kind::kCopy, {words[1], words[2]});
  }
  if (isWord(verb, "pkunzip")) {
    if (words.size() != 4 || !isWord(words[1], "-o")) {
      return notUnderstood("se espera Pkunzip -o ARCHIVO CARPETA");
    }
    return withOperands(Kind::kUnzip, {words[2], words[3]});
  }
  if (isWord(verb, "del")) {
    // front() needs a non-empty word, which splitWords guarantees.
    if (words.size() != 2 || words[1].front() == '/') {
      return notUnderstood("se espera Del ARCHIVOS");
    }
    return withOperands(Kind::kDelete, {words[1]});
  }
  // Only programs of the library folder or of PATH are run, never one named by a path.
  if (verb.find_first_of("\\/:") != std::string::npos) {
    return notUnderstood("el programa se nombra sin carpeta: " + verb);
  }
  return withOperands(Kind::kProgram, {words.begin(), words.end()});
}

}  // namespace

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && isBlankChar(line[pos])) ++pos;
    std::size_t end = pos;
    while (end < line.size() && !isBlankChar(line[end])) ++end;
    // After trailing blanks end equals pos, and no empty word is added.
    if (end > pos) words.emplace_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

BatchCommand parseBatchLine(std::string_view line) {
  std::vector<std::string> words = splitWords(line);
  if (words.empty()) return {};
  return parseWords(words);
}

}  // namespace tavo::batch
