// Runs the batch files the module writes, line by line in order, as the command interpreter
// would: a line that fails, or that the runner does not understand, is logged and the next one
// runs all the same. Nothing is ever run through a shell.
#pragma once

#include <string>
#include <string_view>

#include "platform/suite_path.h"

namespace tavo::batch {

struct RunnerContext {
  DriveTable drives;          // the host's, which the lines' suite paths are written for
  std::string libraryFolder;  // native folder where outside programs are looked for first
  std::string searchPath;     // then these folders, as PATH lists them
};

// Runs one line and says what happened, for the log ("copiado a ...", "no existe: se omite",
// "no se entiende: se omite (...)", "error: ..."); empty for a blank line, which does nothing.
std::string runBatchLine(std::string_view line, const RunnerContext& context);

// How a line's outcome counts in the run's summary: done, skipped (a missing path, a line not
// understood) or failed (an error, an outside program that did not end with code 0).
enum class Outcome { kDone, kSkipped, kFailed };
Outcome classify(std::string_view outcome);

// The log's last line: "fin: 3 hechas, 1 omitida, 0 fallidas". The host shows it once the run
// ends.
inline constexpr std::string_view kSummaryStart = "fin: ";

// Runs every line of the batch file (a native path; Windows-1252 unless UTF-8, lines ending CR
// LF or LF) and writes its log (batch_log.h), ending with the summary. False only when the batch
// file cannot be read.
bool runBatchFile(const std::string& batchFile, const RunnerContext& context);

}  // namespace tavo::batch
