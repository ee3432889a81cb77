// The log of one run of a batch file: "<batch file>.log" beside it, rewritten for each run, one
// line per command ("LINE -> WHAT HAPPENED"), in the batch file's own encoding (Windows-1252
// unless the batch file was UTF-8) with CR LF, so that each line reads as it does in the batch
// file. Every line reaches the file as soon as its command has ended, so a run that is still
// going shows how far it got.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace tavo::batch {

class BatchLog {
 public:
  // Starts the log afresh; false when it cannot be written (the run goes on without it).
  bool open(const std::string& nativePath, Encoding encoding);
  // Appends a line (UTF-8 text); nothing when the log is not open.
  void write(std::string_view line);

 private:
  std::ofstream out_;
  Encoding encoding_ = Encoding::kWindows1252;
};

// "/x/unzip.bat" -> "/x/unzip.bat.log".
std::string logPathOf(const std::string& batchFile);

}  // namespace tavo::batch
