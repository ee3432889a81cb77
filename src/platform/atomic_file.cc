// What the atomic rewrite is on every platform; the system's part is atomic_file_posix.cc.
#include "platform/atomic_file.h"

#include <atomic>
#include <chrono>

#include "platform/temporary_names.h"

namespace tavo {

namespace detail {

namespace {

constexpr std::size_t kSuffixLength = 6;

bool isSuffixLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string temporarySuffix(unsigned long long processId) {
  static std::atomic<unsigned long long> counter{0};
  // The counter separates calls within one process; the process id and the clock separate
  // processes.
  unsigned long long n =
      counter.fetch_add(1) ^ (processId << 20) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  // Writes the six lowest base-62 digits, the lowest first: n = 63 gives "bbaaaa".
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix.push_back(kLetters[n % 62]);
    n /= 62;
  }
  return suffix;
}

bool isTemporaryName(std::string_view found, std::string_view name) {
  std::size_t prefix = name.size() + 2;  // "." NAME "."
  // The length is tested first, so the indexes after it are in range. For "datos" the prefix is 7
  // and a match has 13 characters, as in ".datos.abc123".
  if (found.size() != prefix + kSuffixLength || found[0] != '.' ||
      found.substr(1, name.size()) != name || found[prefix - 1] != '.') {
    return false;
  }
  for (char c : found.substr(prefix)) {
    if (!isSuffixLetter(c)) return false;
  }
  return true;
}

}  // namespace detail

AtomicFileWriter::~AtomicFileWriter() {
  abandon();
}

bool writeFileAtomically(const std::string& nativePath, std::string_view bytes) {
  AtomicFileWriter writer;
  // The first failed step skips the rest, and the writer's destructor then abandons the temporary
  // file.
  return writer.begin(nativePath) && writer.write(bytes) && writer.commit();
}

}  // namespace tavo
