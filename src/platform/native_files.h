// What the suite paths and the INI files ask of the operating system about native paths, one
// file per platform (native_files_posix.cc).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::detail {

enum class NativeKind { kFile, kFolder, kOther };

struct NativeStatus {
  NativeKind kind = NativeKind::kOther;
  long long size = 0;  // of a file
};

// What the native path names, links followed; nothing when it names nothing.
std::optional<NativeStatus> nativeStatus(const std::string& nativePath);
// Whether anything, a broken link too, stands at the native path.
bool nativeEntryExists(const std::string& nativePath);
// How many leading characters of the native path are its root ("/"; "C:/" on Windows); 0 for a
// relative path.
std::size_t nativeRootLength(std::string_view nativePath);
// The drives a drive table starts with: on POSIX systems Z: is "/"; on Windows every letter is
// its own drive.
std::map<char, std::string> nativeDrives();
// The name under which `name` exists in the native `folder` (as written, under another case, or
// as an entry's short name), or nothing.
std::optional<std::string> nativeEntryNamed(const std::string& folder, const std::string& name);
// The short name, in upper case, of the existing entry `entry` of the native `folder`.
std::string nativeShortName(const std::string& folder, const std::string& entry);
// The process's working folder as a native path; "/" when it cannot be told.
std::string nativeWorkingFolder();
// The entries of a native folder, "." and ".." left out, in the order they were made: by their
// birth time, then by name in byte order (alone where the file system keeps no birth time). Empty
// when the folder cannot be read.
std::vector<std::string> nativeEntriesInOrderMade(const std::string& folder);
// Removes the file; false when it could not.
bool removeNativeFile(const std::string& nativePath);

}  // namespace tavo::detail
