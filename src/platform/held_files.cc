/*
 * Keeps a process-wide list of files in use and answers whether a path leads to one of them or to
 * a companion file beside it. Callers pair holdFile with letGoOfFile, using the same spelling of
 * the path, since removal compares plain strings.
 */
#include "platform/held_files.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace tavo {

namespace {

constexpr const char* kCompanions[] = {"", "-journal", "-wal", "-shm"};

struct Held {
  std::mutex mutex;
  std::vector<std::string> paths;
};

Held& held() {
  static Held h;
  return h;
}

}  // namespace

void holdFile(const std::string& nativePath) {
  std::lock_guard lock(held().mutex);
  // Duplicates are kept, so a file held twice stays held until it is let go twice.
  held().paths.push_back(nativePath);
}

void letGoOfFile(const std::string& nativePath) {
  std::lock_guard lock(held().mutex);
  auto& paths = held().paths;
  auto found = std::find(paths.begin(), paths.end(), nativePath);
  if (found != paths.end()) paths.erase(found);
}

bool isHeldFile(const std::string& nativePath) {
  std::vector<std::string> paths;
  {
    // The list is copied so that the slow file system calls below run without the lock.
    std::lock_guard lock(held().mutex);
    paths = held().paths;
  }
  if (paths.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path wanted = fs::weakly_canonical(nativePath, ec);
  if (ec) wanted = nativePath;
  bool exists = fs::exists(nativePath, ec);
  for (const std::string& path : paths) {
    for (const char* suffix : kCompanions) {
      fs::path companion = path + suffix;
      // The same name (a companion the engine has not made yet), or the same file by another.
      fs::path named = fs::weakly_canonical(companion, ec);
      if (!ec && named == wanted) return true;
      // Catches links and other spellings, which can be compared only when both files exist.
      if (exists && fs::equivalent(nativePath, companion, ec) && !ec) return true;
    }
  }
  return false;
}

}  // namespace tavo
