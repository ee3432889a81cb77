/*
 * Gathers the unaltered bytes of rejected lines in a buffer and passes them in chunks to a file
 * writer.
 */
#include "processes/refused_lines.h"

#include "platform/suite_path.h"

namespace tavo::processes {

namespace {

constexpr std::size_t kWriteChunk = 64u << 10;

}  // namespace

std::string refusedLinesPath(const std::string& suitePath) {
  return suitePath + ".rechazadas.txt";
}

RefusedLines::RefusedLines(std::string suitePath, std::string byteOrderMark)
    : path_(std::move(suitePath)), byteOrderMark_(std::move(byteOrderMark)) {}

void RefusedLines::add(std::string_view lineBytes) {
  // The old count is tested, so only the first line begins the file and puts the mark ahead; the
  // count rises even after a failure.
  if (count_++ == 0) {
    auto native = toNativePath(path_);
    failed_ = !native || !writer_.begin(*native);
    pending_ = byteOrderMark_;
  }
  if (failed_) return;
  pending_.append(lineBytes);
  if (pending_.size() >= kWriteChunk) flushPending();
}

void RefusedLines::flushPending() {
  if (!writer_.write(pending_)) failed_ = true;
  pending_.clear();
}

bool RefusedLines::commit() {
  if (failed_) {
    writer_.abandon();
    return false;
  }
  // Sends the remainder, less than one chunk because `add` flushes at 65536 bytes.
  flushPending();
  return writer_.commit();
}

void RefusedLines::abandon() {
  pending_.clear();
  writer_.abandon();
}

void RefusedLines::removeOlder() const {
  if (fileExists(path_)) removeFile(path_);
}

}  // namespace tavo::processes
