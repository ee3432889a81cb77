#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/native_files.h"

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
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> nativeEntriesInOrderMade(const std::string& folder) {
  struct Entry {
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
    if (::statx(::dirfd(dir), e.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) == 0 &&
        (info.stx_mask & STATX_BTIME) != 0) {
      e.born = {info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.born, a.name) < std::tie(b.born, b.name);
  });
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto& e : entries) names.push_back(std::move(e.name));
  return names;
}

bool removeNativeFile(const std::string& nativePath) {
  return ::unlink(nativePath.c_str()) == 0;
}

}  // namespace tavo::detail
