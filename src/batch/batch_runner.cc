/*
 * Reads a batch file whole, decodes it to UTF-8 and passes its lines one by one to runBatchLine,
 * which parses, checks the conditions and hands the work to the matching command. The outcome
 * travels back as Spanish text, which is both logged and read again by classify to keep the
 * counts. The commands' wording and classify's prefixes therefore have to change together.
 */
#include "batch/batch_runner.h"

#include <vector>

#include "batch/batch_command.h"
#include "batch/batch_log.h"
#include "batch/copy_command.h"
#include "batch/delete_command.h"
#include "batch/outside_program.h"
#include "batch/path_patterns.h"
#include "batch/unzip_command.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"

namespace tavo::batch {
namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Dropping the CR lets both line endings give the same text: "a\r\nb" becomes "a" and "b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Without a final line feed this lands one past the end, which still stops the loop.
    pos = end + 1;
  }
  return lines;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Goes by how the text begins, and whatever matches no prefix counts as done. An unzip that
// refused one entry but unpacked the others is thus done.
Outcome classify(std::string_view outcome) {
  if (outcome.starts_with("error:") || outcome.starts_with("terminó por la señal") ||
      (outcome.starts_with("terminó con código ") && outcome != "terminó con código 0")) {
    return Outcome::kFailed;
  }
  if (outcome.starts_with("no existe: se omite") ||
      outcome.starts_with("no se entiende: se omite")) {
    return Outcome::kSkipped;
  }
  return Outcome::kDone;
}

std::string runBatchLine(std::string_view line, const RunnerContext& context) {
  using Kind = BatchCommand::Kind;
  BatchCommand command = parseBatchLine(line);
  if (command.kind == Kind::kNothing) return {};
  if (command.kind == Kind::kNotUnderstood) {
    return "no se entiende: se omite (" + command.problem + ")";
  }
  // All conditions are checked before the command starts, and the first missing path settles the
  // line.
  for (const auto& path : command.existing) {
    if (!pathExists(path, context.drives)) return "no existe: se omite";
  }
  const auto& operands = command.operands;
  switch (command.kind) {
    case Kind::kCopy:
      return copyFile(operands[0], operands[1], context.drives);
    case Kind::kUnzip:
      return unzipArchive(operands[0], operands[1], context.drives);
    case Kind::kDelete:
      return deleteFiles(operands[0], context.drives);
    case Kind::kProgram:
      return runProgram(operands, context.libraryFolder, context.searchPath, context.drives);
    // Both kinds have returned above; they are listed so that the switch names every kind.
    case Kind::kNothing:
    case Kind::kNotUnderstood:
      break;
  }
  return {};
}

bool runBatchFile(const std::string& batchFile, const RunnerContext& context) {
  std::string bytes;
  BatchLog log;
  if (!readWholeFile(batchFile, bytes)) {
    log.open(logPathOf(batchFile), Encoding::kWindows1252);
    log.write("error: no se puede leer " + batchFile);
    return false;
  }
  Encoding encoding = detectEncoding(bytes);
  std::string_view content = bytes;
  // A mark left in place would stick to the first word, and "if" or "copy" would not be
  // recognised.
  if (hasUtf8Bom(content)) content.remove_prefix(3);
  log.open(logPathOf(batchFile), encoding);
  // Indexed by Outcome's values, so the summary below relies on the order done, skipped, failed.
  int counts[3] = {0, 0, 0};
  for (const auto& line : linesOf(decode(content, encoding))) {
    std::string outcome = runBatchLine(line, context);
    // Blank lines are neither logged nor counted.
    if (outcome.empty()) continue;
    log.write(line + " -> " + outcome);
    ++counts[static_cast<int>(classify(outcome))];
  }
  log.write(std::string(kSummaryStart) + counted(counts[0], "hecha", "hechas") + ", " +
            counted(counts[1], "omitida", "omitidas") + ", " +
            counted(counts[2], "fallida", "fallidas"));
  return true;
}

}  // namespace tavo::batch
