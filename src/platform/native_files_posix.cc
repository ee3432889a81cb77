/*
 * Answers questions about native paths through the POSIX file calls and adds name matching that
 * ignores case and short names. nativeEntryNamed and nativeShortName pass the list from
 * nativeEntriesInOrderMade to shortNamesOf, which numbers aliases in list order, so the sort by
 * birth time decides which entry gets which alias. No listing is kept between calls, so aliases
 * follow the folder's present contents.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/fixed_text.h"
#include "platform/native_files.h"
#include "platform/short_names.h"

namespace tavo::detail {

std::optional<NativeStatus> nativeStatus(const std::string& nativePath) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) != 0) return std::nullopt;
  NativeStatus status;
  status.kind = S_ISREG(info.st_mode)   ? NativeKind::kFile
                : S_ISDIR(info.st_mode) ? NativeKind::kFolder
                                        : NativeKind::kOther;
  status.size = static_cast<long long>(info.st_size);
  return status;
}

// lstat looks at the link itself, so a link whose target is gone counts here while nativeStatus
// gives nothing for it.
bool nativeEntryExists(const std::string& nativePath) {
  struct stat info {};
  return ::lstat(nativePath.c_str(), &info) == 0;
}

std::string nativeWorkingFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    // ERANGE means the buffer was too small, so it grows from 256 to 512, 1024 and so on; any
    // other error would not go away by retrying.
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> nativeEntriesInOrderMade(const std::string& folder) {
  struct Entry {
    // Stays zero when no birth time is known, which leaves the name alone to order such entries.
    std::pair<long long, long long> born{0, 0};
    std::string name;
  };
  std::vector<Entry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    Entry e;
    e.name = std::string(name);
    struct statx info {};
    // Looked up relative to the open folder, and a link is dated by itself, not its target. The
    // mask is checked too because statx can succeed without supplying a birth time.
    if (::statx(::dirfd(dir), e.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) == 0 &&
        (info.stx_mask & STATX_BTIME) != 0) {
      e.born = {info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Names are unique within a folder, so the result does not depend on the order readdir gives.
    return std::tie(a.born, a.name) < std::tie(b.born, b.name);
  });
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto& e : entries) names.push_back(std::move(e.name));
  return names;
}

std::size_t nativeRootLength(std::string_view nativePath) {
  return nativePath.starts_with('/') ? 1 : 0;
}

std::map<char, std::string> nativeDrives() {
  return {{'Z', "/"}};
}

// Itself when it exists as written, else the entry equal to it in upper case (the first in byte
// order when several are), else the entry whose short name it is, as the suite's own system
// would give it (short_names.h): the file system knows neither.
std::optional<std::string> nativeEntryNamed(const std::string& folder, const std::string& name) {
  // An exact match wins, so "datos" and "Datos" side by side can both be reached. The root is
  // emptied first to avoid "//name".
  if (nativeEntryExists((folder == "/" ? "" : folder) + "/" + name)) return name;
  std::vector<std::string> entries = nativeEntriesInOrderMade(folder);
  std::string wanted = upper(name);
  std::optional<std::string> found;
  for (const auto& candidate : entries) {
    // The list is in birth order, so the whole of it is searched for the lowest name: of "zul.ini"
    // and "Zul.ini", "ZUL.INI" finds "Zul.ini".
    if (upper(candidate) == wanted && (!found || candidate < *found)) found = candidate;
  }
  // Only a name shaped as a short one can be another entry's alias.
  if (found || name.find('~') == std::string::npos || !isShortName(name)) return found;
  // In a folder holding just "mi suite", asking for "misuit~1" gets here as "MISUIT~1" and returns
  // "mi suite".
  for (const auto& [entry, shortName] : shortNamesOf(entries)) {
    if (shortName == wanted) return entry;
  }
  return std::nullopt;
}

std::string nativeShortName(const std::string& folder, const std::string& entry) {
  return shortNamesOf(nativeEntriesInOrderMade(folder))[entry];
}

bool removeNativeFile(const std::string& nativePath) {
  return ::unlink(nativePath.c_str()) == 0;
}

}  // namespace tavo::detail
