/*
 * Writes transcript lines to one process-wide stream, whose pointer is also the switch: null means
 * off. Writing and flushing share a mutex, so lines from several threads never mix, while
 * switching touches only the atomic pointer.
 */
#include "runtime/transcript.h"

#include <atomic>
#include <mutex>

namespace tavo::rt {

namespace {

// Built at first use, so it is ready even during static initialization.
std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::atomic<std::FILE*> output{nullptr};

}  // namespace

void Transcript::enable(std::FILE* out) {
  output.store(out);
}
void Transcript::disable() {
  output.store(nullptr);
}
bool Transcript::enabled() {
  return output.load() != nullptr;
}

void Transcript::write(std::string_view line) {
  std::lock_guard guard(lock());
  std::FILE* out = output.load();
  if (out == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  // Flushed at each line, so an abrupt end of the process loses no finished line.
  std::fflush(out);
}

void Transcript::flush() {
  std::lock_guard guard(lock());
  if (std::FILE* out = output.load()) std::fflush(out);
}

std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace tavo::rt
