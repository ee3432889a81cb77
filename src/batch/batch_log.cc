/*
 * Keeps one output stream for the log; open must come before write, as it also sets the encoding
 * each line is converted to.
 */
#include "batch/batch_log.h"

namespace tavo::batch {

bool BatchLog::open(const std::string& nativePath, Encoding encoding) {
  out_.open(nativePath, std::ios::binary | std::ios::trunc);
  encoding_ = encoding;
  return out_.is_open();
}

void BatchLog::write(std::string_view line) {
  if (!out_.is_open()) return;
  out_ << encode(line, encoding_) << "\r\n";
  out_.flush();
}

std::string logPathOf(const std::string& batchFile) {
  return batchFile + ".log";
}

}  // namespace tavo::batch
