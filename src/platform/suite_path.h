// Suite paths are Windows paths ("C:\APLIC\EMP01\", ".\ZUL.INI"). Only this layer turns one into a
// native path: "\" becomes "/", a drive letter maps to a folder of the drive table (by default
// Z: is "/"), a relative path starts at the working folder, and a component that does not exist
// with that exact case is matched ignoring case, or else as the short (8.3) name of an entry of
// its folder (short_names.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// Drive letters and the native folders they stand for. The table in force is shared by every
// thread and set by the host before any window opens; a program that resolves another's paths
// (the batch runner, with its host's drives) hands its own table to the conversions instead.
class DriveTable {
 public:
  DriveTable();  // Z: is "/"
  // `letter` A to Z in either case (any other is ignored); `folder` a native folder, a relative
  // one taken from the working folder at the time of the call.
  void map(char letter, const std::string& folder);
  void clear();
  std::optional<std::string> folderOf(char letter) const;
  const std::map<char, std::string>& drives() const { return drives_; }

 private:
  std::map<char, std::string> drives_;  // upper-case letter -> folder without trailing "/"
};

// The drive table in force. Thread-safe.
DriveTable driveTable();
void setDriveTable(DriveTable table);

// The native path a suite path names, or nothing when its drive is not in the table (or the path
// is empty). "\" and "/" both separate components. "C:\x" starts at C:'s folder; "x", ".\x" and
// "C:x" start at the working folder (the last only when the working folder lies on C:, else at
// C:'s folder); "\x" starts at the folder of the drive the working folder lies on. "." and ".."
// are taken lexically and never lead above the drive's folder. Every component that exists under
// another case is taken as it exists on disk; the first one that does not exist and all after it
// are kept as written (so a file can be created under them). A trailing separator stays as "/".
// Given `drives`, it resolves with that table in place of the one in force (as toSuitePath and
// currentFolder do below).
std::optional<std::string> toNativePath(std::string_view suitePath);
std::optional<std::string> toNativePath(std::string_view suitePath, const DriveTable& drives);

// The same path in its short form: every component that exists is written as its short name (in
// upper case); the drive, the separators, "." and ".." stay as written, and so do the first
// component that does not exist and all after it. With kWhereNeeded, only the components that
// hold a blank, a word separator, a character of the command interpreter's own or a letter
// Windows-1252 lacks are, so that the rest keeps the names the user knows. Nothing when the path
// does not resolve.
enum class ShortForm { kWhole, kWhereNeeded };
std::optional<std::string> toShortPath(std::string_view suitePath,
                                       ShortForm form = ShortForm::kWhole);

// A path for a field of `width` characters: itself when it fits, else its short form where needed
// or else its whole short form, when that fits; nothing when none does, for a field never holds a
// cut path.
std::optional<std::string> pathFitting(std::string_view suitePath, std::size_t width);

// The suite path of a native absolute path: the drive whose folder is the longest prefix, "\"
// for "/". Nothing when no drive covers it.
std::optional<std::string> toSuitePath(std::string_view nativePath);
std::optional<std::string> toSuitePath(std::string_view nativePath, const DriveTable& drives);

// The process's working folder as a suite path, without a trailing "\" ("Z:\home\ana\suite",
// "Z:" for "/"); "." when no drive covers it, so that a path built on it still resolves.
std::string currentFolder();
std::string currentFolder(const DriveTable& drives);
// The same in its short form where needed ("Z:\home\ana\MISUIT~1"), as the suite's defaults
// are built on it; wholly short when it is longer than 40 characters so, for a default of a
// 60-character field to hold it and the longest name put after it.
std::string currentShortFolder();

// Plain file operations on suite paths; false (or nothing) when the path does not resolve.
bool fileExists(std::string_view suitePath);  // a file, not a folder
bool folderExists(std::string_view suitePath);
std::optional<long long> fileSize(std::string_view suitePath);
bool removeFile(std::string_view suitePath);

}  // namespace tavo
