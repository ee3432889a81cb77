// Native paths on Windows: drive letters are the system's own, names are matched by the file
// system itself (in any case, or by their short names), and the short names are the system's.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/fixed_text.h"
#include "platform/native_files.h"
#include "platform/wide_text.h"

namespace tavo::detail {
namespace {

// Adds a slash only where one is lacking: "C:/" and "a" give "C:/a", and "C:/x" and "a" give
// "C:/x/a".
std::string inFolder(const std::string& folder, std::string_view name) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

// The slash is required because "C:" or "C:x" is relative to that drive's current folder. The size
// is tested first so that the indexing stays in range.
bool isDriveRoot(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\') &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::optional<NativeStatus> nativeStatus(const std::string& nativePath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(toWidePath(nativePath).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  NativeStatus status;
  // Folders are told apart first, and only a file gets a size; the other kinds keep 0.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    status.kind = NativeKind::kFolder;
  } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    status.kind = NativeKind::kOther;
  } else {
    status.kind = NativeKind::kFile;
    // The size comes in two 32-bit halves. The high one is widened before the shift, which would
    // otherwise exceed its width: high 1 and low 0 make 4294967296.
    status.size = static_cast<long long>(
        (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  }
  return status;
}

bool nativeEntryExists(const std::string& nativePath) {
  return GetFileAttributesW(toWidePath(nativePath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::size_t nativeRootLength(std::string_view nativePath) {
  if (isDriveRoot(nativePath)) return 3;
  return 0;
}

std::map<char, std::string> nativeDrives() {
  std::map<char, std::string> drives;
  // All 26 letters are entered without asking whether a drive stands behind them.
  for (char letter = 'A'; letter <= 'Z'; ++letter) drives[letter] = std::string{letter, ':', '/'};
  return drives;
}

// FindFirstFileW treats "*" and "?" as wildcards and would answer "*.bat" with whatever entry fits
// first, so such names are turned away before the search.
std::optional<std::string> nativeEntryNamed(const std::string& folder, const std::string& name) {
  // The system matches the name in any case and as a short name, and says the entry's own name.
  if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(toWidePath(inFolder(folder, name)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  // One match is enough, and its data is already in `found`, so the search can be closed before
  // the name is read.
  FindClose(search);
  return fromWide(found.cFileName);
}

std::string nativeShortName(const std::string& folder, const std::string& entry) {
  std::wstring path = toWidePath(inFolder(folder, entry));
  // Called without a buffer, the function returns the size needed including the terminating zero,
  // or 0 on failure, in which case the upper-cased entry name stands in.
  DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
  std::wstring shortPath(length, L'\0');
  if (length == 0 || GetShortPathNameW(path.c_str(), shortPath.data(), length) == 0) {
    return upper(entry);
  }
  // Drops the terminating zero that `length` counted, which would otherwise become part of the
  // name.
  shortPath.resize(wcslen(shortPath.c_str()));
  auto slash = shortPath.find_last_of(L"\\/");
  // The whole path comes back shortened, so only the part after the last separator is kept:
  // "C:\PROGRA~1\DATOSD~1.TXT" gives "DATOSD~1.TXT".
  return upper(fromWide(slash == std::wstring::npos ? shortPath : shortPath.substr(slash + 1)));
}

std::string nativeWorkingFolder() {
  // Asks for the size first, terminating zero included, as nativeShortName does.
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(length, L'\0');
  if (length == 0 || GetCurrentDirectoryW(length, folder.data()) == 0) return "C:/";
  folder.resize(wcslen(folder.c_str()));
  return fromWidePath(folder);
}

std::vector<std::string> nativeEntriesInOrderMade(const std::string& folder) {
  std::vector<std::pair<unsigned long long, std::string>> entries;
  WIN32_FIND_DATAW found{};
  // Opening the search already delivers the first entry, which is why the loop tests for the next
  // one at its end.
  HANDLE search = FindFirstFileW(toWidePath(inFolder(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    std::string name = fromWide(found.cFileName);
    // In a do-while loop, continue goes to the condition, so FindNextFileW still moves on.
    if (name == "." || name == "..") continue;
    // Joining both halves lets creation times compare as single numbers.
    unsigned long long born =
        (static_cast<unsigned long long>(found.ftCreationTime.dwHighDateTime) << 32) |
        found.ftCreationTime.dwLowDateTime;
    entries.emplace_back(born, std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Pairs compare by time first and then by name, so entries made at the same instant still have a
  // fixed order.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (auto& e : entries) names.push_back(std::move(e.second));
  return names;
}

bool removeNativeFile(const std::string& nativePath) {
  return DeleteFileW(toWidePath(nativePath).c_str()) != 0;
}

}  // namespace tavo::detail
