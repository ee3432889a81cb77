/*
 * Turns import events into numbered text lines, encoded into a memory buffer and handed to the
 * temporary file in chunks. The first line written begins that file; after a failure the counts
 * still rise but later lines are dropped.
 */
#include "processes/import_log.h"

#include "platform/codepage.h"
#include "platform/suite_path.h"
#include "runtime/transcript.h"

namespace tavo::processes {

namespace {

constexpr std::size_t kWriteChunk = 64u << 10;

std::string lineNumber(long long line) {
  return "línea " + std::to_string(line) + ": ";
}

}  // namespace

ImportLog::ImportLog(std::string suitePath, std::string source)
    : path_(std::move(suitePath)), source_(std::move(source)) {}

void ImportLog::emptied(long long line, const EmptiedField& field) {
  ++emptied_;
  write(lineNumber(line) + field.field + " " + rt::quoted(field.text) + " " +
        faultText(field.fault) + "; el campo queda vacío");
}

void ImportLog::refused(long long line, std::string_view field, std::string_view code,
                        std::string_view reason) {
  ++refused_;
  write(lineNumber(line) + std::string(field) + " " + rt::quoted(code) + " " + std::string(reason) +
        "; la línea no se importó");
}

void ImportLog::write(std::string_view line) {
  if (!begun_) {
    // Set before the heading is written, because that call re-enters this method and would
    // otherwise begin the log again without end.
    begun_ = true;
    auto native = toNativePath(path_);
    failed_ = !native || !writer_.begin(*native);
    if (!failed_) write("Importación de " + source_);
  }
  if (failed_) return;
  appendEncoded(line, Encoding::kWindows1252, pending_);
  pending_ += "\r\n";
  // Checked after the append, so the buffer can pass 65536 bytes by part of a line.
  if (pending_.size() >= kWriteChunk) flushPending();
}

void ImportLog::flushPending() {
  if (!writer_.write(pending_)) failed_ = true;
  pending_.clear();
}

bool ImportLog::commit(std::string_view summary) {
  write(summary);
  // Tested after the summary, whose write may itself begin the log or fail.
  if (failed_) {
    writer_.abandon();
    return false;
  }
  flushPending();
  return writer_.commit();
}

void ImportLog::abandon() {
  pending_.clear();
  writer_.abandon();
}

}  // namespace tavo::processes
