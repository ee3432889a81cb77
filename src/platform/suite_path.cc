#include "platform/suite_path.h"

#include <algorithm>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/native_files.h"

namespace tavo {
namespace {

using Components = std::vector<std::string>;

// The longest working folder the suite's defaults take in full: its 60-character fields hold it
// and "\ZulDat\Archivos.mdl".
constexpr std::size_t kShortFolderWidth = 40;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

// The components of a path split at either separator, "." and empty ones dropped and ".." taken
// back lexically (never above the first component).
Components split(std::string_view path) {
  Components parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    std::string_view part = path.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    pos = end + 1;
  }
  return parts;
}

std::string join(const std::string& folder, const Components& parts) {
  std::string path = folder;
  for (const auto& part : parts) {
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
  }
  return path.empty() ? "/" : path;
}

// The root of an absolute native path ("/", or a drive's "C:/"), its separator written "/".
std::string rootOf(std::string_view path) {
  std::string root(path.substr(0, detail::nativeRootLength(path)));
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  return root;
}

std::string workingFolder() {
  return detail::nativeWorkingFolder();
}

// `folder` as the table keeps it: absolute, normalised, without a trailing "/" (but the root).
std::string normalFolder(std::string_view folder) {
  std::string absolute = detail::nativeRootLength(folder) > 0
                             ? std::string(folder)
                             : workingFolder() + "/" + std::string(folder);
  std::string root = rootOf(absolute);
  return join(root, split(std::string_view(absolute).substr(root.size())));
}

// The components of `path` below `folder`, or nothing when `path` does not lie in it.
std::optional<Components> componentsBelow(const Components& path, const Components& folder) {
  if (path.size() < folder.size()) return std::nullopt;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (path[i] != folder[i]) return std::nullopt;
  }
  return Components(path.begin() + static_cast<std::ptrdiff_t>(folder.size()), path.end());
}

struct Covering {
  char letter;
  std::string folder;
  Components below;  // the path's components below the drive's folder
};

// The drive whose folder is the longest prefix of the absolute native `path`; the first letter
// among equals.
std::optional<Covering> coveringDrive(const DriveTable& table, std::string_view path) {
  Components parts = split(path);
  std::optional<Covering> best;
  std::size_t bestDepth = 0;
  for (const auto& [letter, folder] : table.drives()) {
    Components folderParts = split(folder);
    auto below = componentsBelow(parts, folderParts);
    if (below && (!best || folderParts.size() > bestDepth)) {
      best = Covering{letter, folder, std::move(*below)};
      bestDepth = folderParts.size();
    }
  }
  return best;
}

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

DriveTable& tableInForce() {
  static DriveTable table;
  return table;
}

std::optional<detail::NativeStatus> statusOf(std::string_view suitePath) {
  auto native = toNativePath(suitePath);
  if (!native) return std::nullopt;
  return detail::nativeStatus(*native);
}

}  // namespace

DriveTable::DriveTable() : drives_(detail::nativeDrives()) {}

void DriveTable::map(char letter, const std::string& folder) {
  if (!isAsciiLetter(letter)) return;
  drives_[upperLetter(letter)] = normalFolder(folder);
}

void DriveTable::clear() {
  drives_.clear();
}

std::optional<std::string> DriveTable::folderOf(char letter) const {
  auto found = drives_.find(upperLetter(letter));
  if (found == drives_.end()) return std::nullopt;
  return found->second;
}

DriveTable driveTable() {
  std::lock_guard lock(tableMutex());
  return tableInForce();
}

void setDriveTable(DriveTable table) {
  std::lock_guard lock(tableMutex());
  tableInForce() = std::move(table);
}

namespace {

// A suite path walked component by component from the folder it starts at.
struct Walk {
  std::string floor;      // the folder that ".." never leaves
  Components parts;       // the components below it, as they exist on disk
  std::string_view rest;  // the components as written, after the drive
};

std::optional<Walk> startWalk(std::string_view suitePath, const DriveTable& table) {
  if (suitePath.empty()) return std::nullopt;
  std::string cwd = workingFolder();
  Walk walk;
  walk.rest = suitePath;
  if (walk.rest.size() >= 2 && isAsciiLetter(walk.rest[0]) && walk.rest[1] == ':') {
    auto folder = table.folderOf(walk.rest[0]);
    if (!folder) return std::nullopt;
    walk.floor = *folder;
    walk.rest.remove_prefix(2);
    // "C:name" starts at the working folder when that lies on C:, as on Windows.
    if (walk.rest.empty() || !isSeparator(walk.rest[0])) {
      if (auto below = componentsBelow(split(cwd), split(walk.floor))) {
        walk.parts = std::move(*below);
      }
    }
  } else {
    auto drive = coveringDrive(table, cwd);
    if (isSeparator(walk.rest[0])) {
      if (!drive) return std::nullopt;
      walk.floor = drive->folder;
    } else if (drive) {
      walk.floor = drive->folder;
      walk.parts = drive->below;
    } else {
      walk.floor = rootOf(cwd);
      walk.parts = split(std::string_view(cwd).substr(walk.floor.size()));
    }
  }
  return walk;
}

// Walks the written components: `each(written, onDisk, exists)` for every one but empty ones;
// "." and ".." are passed with `exists` false. Components are looked up only while they exist: the
// first missing one and everything after it are what is about to be created.
template <typename Each>
void walkComponents(Walk& walk, Each each) {
  bool lookingUp = true;
  std::size_t pos = 0;
  std::string_view rest = walk.rest;
  while (pos <= rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string part(rest.substr(pos, end - pos));
    pos = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      if (part == ".." && !walk.parts.empty()) walk.parts.pop_back();
      each(part, part, false);
      continue;
    }
    std::string folder = join(walk.floor, walk.parts);
    std::optional<std::string> existing;
    if (lookingUp) existing = detail::nativeEntryNamed(folder, part);
    lookingUp = existing.has_value();
    each(part, existing.value_or(part), lookingUp);
    walk.parts.push_back(existing.value_or(part));
  }
}

// True for a component that holds a character a command line or the code page would not keep
// as it stands: a blank, a word separator, a character of the command interpreter's own or a
// letter Windows-1252 lacks.
bool needsShortName(std::string_view name) {
  if (name.find_first_of(" \t,;=&|<>^%\"*?") != std::string_view::npos) return true;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return !isWindows1252Text(name);
}

}  // namespace

std::optional<std::string> toNativePath(std::string_view suitePath) {
  return toNativePath(suitePath, driveTable());
}

std::optional<std::string> toNativePath(std::string_view suitePath, const DriveTable& drives) {
  auto walk = startWalk(suitePath, drives);
  if (!walk) return std::nullopt;
  walkComponents(*walk, [](const std::string&, const std::string&, bool) {});
  std::string native = join(walk->floor, walk->parts);
  if (isSeparator(suitePath.back()) && native.back() != '/') native += '/';
  return native;
}

std::optional<std::string> toShortPath(std::string_view suitePath, ShortForm form) {
  auto walk = startWalk(suitePath, driveTable());
  if (!walk) return std::nullopt;
  std::string shortPath(suitePath.substr(0, suitePath.size() - walk->rest.size()));
  std::string_view rest = walk->rest;
  // The separators in front of the first component, as written.
  std::size_t lead = 0;
  while (lead < rest.size() && isSeparator(rest[lead])) ++lead;
  shortPath.append(rest.substr(0, lead));
  bool first = true;
  walkComponents(*walk, [&](const std::string& written, const std::string& onDisk, bool exists) {
    if (!first) shortPath += '\\';
    first = false;
    if (!exists || (form == ShortForm::kWhereNeeded && !needsShortName(written))) {
      shortPath += written;
      return;
    }
    shortPath += detail::nativeShortName(join(walk->floor, walk->parts), onDisk);
  });
  if (!first && isSeparator(suitePath.back())) shortPath += '\\';
  return shortPath;
}

std::optional<std::string> pathFitting(std::string_view suitePath, std::size_t width) {
  if (charCount(suitePath) <= width) return std::string(suitePath);
  for (ShortForm form : {ShortForm::kWhereNeeded, ShortForm::kWhole}) {
    auto shortPath = toShortPath(suitePath, form);
    if (shortPath && charCount(*shortPath) <= width) return shortPath;
  }
  return std::nullopt;
}

std::optional<std::string> toSuitePath(std::string_view nativePath) {
  return toSuitePath(nativePath, driveTable());
}

std::optional<std::string> toSuitePath(std::string_view nativePath, const DriveTable& drives) {
  if (detail::nativeRootLength(nativePath) == 0) return std::nullopt;
  auto drive = coveringDrive(drives, nativePath);
  if (!drive) return std::nullopt;
  std::string suitePath{drive->letter, ':', '\\'};
  for (std::size_t i = 0; i < drive->below.size(); ++i) {
    if (i > 0) suitePath += '\\';
    suitePath += drive->below[i];
  }
  if (!drive->below.empty() && nativePath.back() == '/') suitePath += '\\';
  return suitePath;
}

std::string currentFolder() {
  return currentFolder(driveTable());
}

std::string currentFolder(const DriveTable& drives) {
  auto suitePath = toSuitePath(workingFolder(), drives);
  if (!suitePath) return ".";
  if (suitePath->back() == '\\') suitePath->pop_back();
  return *suitePath;
}

std::string currentShortFolder() {
  std::string folder = currentFolder();
  if (folder == ".") return folder;
  // "Z:" stands for the drive's folder itself; its short form is the same.
  std::string asFolder = folder.size() == 2 ? folder + "\\" : folder;
  auto shortFolder = toShortPath(asFolder, ShortForm::kWhereNeeded);
  if (shortFolder && charCount(*shortFolder) > kShortFolderWidth)
    shortFolder = toShortPath(asFolder);
  if (!shortFolder) return folder;
  if (shortFolder->size() > 2 && shortFolder->back() == '\\') shortFolder->pop_back();
  return *shortFolder;
}

bool fileExists(std::string_view suitePath) {
  auto status = statusOf(suitePath);
  return status && status->kind == detail::NativeKind::kFile;
}

bool folderExists(std::string_view suitePath) {
  auto status = statusOf(suitePath);
  return status && status->kind == detail::NativeKind::kFolder;
}

std::optional<long long> fileSize(std::string_view suitePath) {
  auto status = statusOf(suitePath);
  if (!status || status->kind != detail::NativeKind::kFile) return std::nullopt;
  return status->size;
}

bool removeFile(std::string_view suitePath) {
  auto native = toNativePath(suitePath);
  return native && detail::removeNativeFile(*native);
}

}  // namespace tavo
