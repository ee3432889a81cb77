/*
 * Reads a finished batch's log, which lies beside the batch file under the same name plus ".log",
 * and posts its closing summary as a notice; without one, the notice points to the log instead.
 */
#include "host/batch_end.h"

#include <filesystem>
#include <fstream>

#include "runtime/runtime.h"

namespace tavo::host {

namespace {

// The runner's summary ("fin: ..."), the last line of the log; empty when there is none.
std::string summaryOf(const std::string& log) {
  // A log that cannot be opened yields no lines and ends like one without a summary.
  std::ifstream in(log, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line)) {
    // Without this, a blank CRLF line would count as text and displace the summary.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) last = line;
  }
  constexpr std::string_view kStart = "fin: ";
  return last.starts_with(kStart) ? last.substr(kStart.size()) : std::string();
}

}  // namespace

void noticeBatchEnd(const std::string& nativeBatchFile) {
  std::string name = std::filesystem::path(nativeBatchFile).filename().string();
  std::string summary = summaryOf(nativeBatchFile + ".log");
  rt::Runtime::notice({"tavo-batch", "tavo-batch",
                       summary.empty()
                           ? name + " terminado sin resumen en su registro " + name + ".log"
                           : name + " terminado: " + summary});
}

}  // namespace tavo::host
