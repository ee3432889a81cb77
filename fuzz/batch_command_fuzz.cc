// The batch runner's line reader on any line: never a crash; every command it understands has
// the operands of its form, none with a blank in it; and the same words with other blanks between
// them are read as the same command.
#include <cstdlib>
#include <string_view>

#include "batch/batch_command.h"

namespace {

using tavo::batch::BatchCommand;

bool sameCommand(const BatchCommand& a, const BatchCommand& b) {
  return a.kind == b.kind && a.existing == b.existing && a.operands == b.operands &&
         a.problem == b.problem;
}

bool hasBlank(std::string_view word) {
  return word.empty() || word.find_first_of(" \t") != std::string_view::npos;
}

std::size_t operandsOf(BatchCommand::Kind kind) {
  switch (kind) {
    case BatchCommand::Kind::kCopy:
    case BatchCommand::Kind::kUnzip:
      return 2;
    case BatchCommand::Kind::kDelete:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  BatchCommand command = tavo::batch::parseBatchLine(line);
  for (const auto& word : command.existing) {
    if (hasBlank(word)) std::abort();
  }
  for (const auto& word : command.operands) {
    if (hasBlank(word)) std::abort();
  }
  switch (command.kind) {
    case BatchCommand::Kind::kNothing:
      if (!tavo::batch::splitWords(line).empty()) std::abort();
      break;
    case BatchCommand::Kind::kNotUnderstood:
      if (command.problem.empty()) std::abort();
      break;
    case BatchCommand::Kind::kProgram:
      // Never a program named by a path.
      if (command.operands.empty() ||
          command.operands[0].find_first_of("\\/:") != std::string::npos) {
        std::abort();
      }
      break;
    default:
      if (command.operands.size() != operandsOf(command.kind)) std::abort();
  }

  std::string respaced;
  for (const auto& word : tavo::batch::splitWords(line)) respaced += "\t " + word;
  if (!sameCommand(tavo::batch::parseBatchLine(respaced), command)) std::abort();
  return 0;
}
