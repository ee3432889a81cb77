/*
 * Splits suite paths and matches names against "*" and "?" patterns, ignoring case. findMatches
 * joins the two: it separates the folder from the last component, translates the folder to a
 * native one and lists the entries that fit. pathExists uses it when the last component has
 * wildcards and otherwise asks the filesystem directly.
 */
#include "batch/path_patterns.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"
#include "platform/utf8.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// The characters of a UTF-8 text, each as its bytes; a malformed byte is a character of its own.
std::vector<std::string_view> characters(std::string_view text) {
  // The views point into text, which must outlive them.
  std::vector<std::string_view> chars;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t length = utf8::sequenceAt(text, pos).length;
    chars.push_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

}  // namespace

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  // "X.*" also takes the name X without any extension, as the command interpreter has it: "*.*"
  // is every file.
  if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
      matchesPattern(name, pattern.substr(0, pattern.size() - 2))) {
    return true;
  }
  // Kept in named variables because n and p are views into them. Comparing whole characters lets
  // "?" stand for an accented letter of several bytes.
  std::string upperName = upper(name);
  std::string upperPattern = upper(pattern);
  std::vector<std::string_view> n = characters(upperName);
  std::vector<std::string_view> p = characters(upperPattern);
  // Greedy, going back to the last "*" on a mismatch: each "*" only ever grows.
  std::size_t i = 0, j = 0;
  // star is the place of the last "*" in the pattern, starName the place in the name where its run
  // ends for now.
  std::optional<std::size_t> star;
  std::size_t starName = 0;
  while (i < n.size()) {
    if (j < p.size() && p[j] == "*") {
      star = j++;
      starName = i;
    } else if (j < p.size() && (p[j] == "?" || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (star) {
      // Gives the last "*" one more character and retries what follows it. With "ABAC" and "*AC",
      // the "A" fits, "B" is not "C", and the star grows until "AC" lines up with the end.
      j = *star + 1;
      i = ++starName;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == "*") ++j;
  // Pattern left over after the final stars still wants characters, so "CUE.K0?" does not match
  // "CUE.K0".
  return j == p.size();
}

std::string_view withoutFinalSeparators(std::string_view path) {
  // The root keeps its separator: "C:\" stays at three characters and "/" at one, while "C:\APP\"
  // becomes "C:\APP".
  std::size_t keep = path.size() >= 2 && path[1] == ':' ? 3 : 1;
  while (path.size() > keep && isSeparator(path.back())) path.remove_suffix(1);
  return path;
}

PathParts splitLastComponent(std::string_view suitePath) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < suitePath.size(); ++i) {
    if (isSeparator(suitePath[i])) cut = i + 1;
  }
  // "C:x.zip" has no separator, so the cut falls after the colon and gives "C:" and "x.zip".
  if (cut == 0 && suitePath.size() >= 2 && suitePath[1] == ':') cut = 2;
  return {std::string(suitePath.substr(0, cut)), std::string(suitePath.substr(cut))};
}

Matches findMatches(std::string_view suitePattern, const DriveTable& drives) {
  Matches matches;
  PathParts parts = splitLastComponent(suitePattern);
  auto folder = toNativePath(parts.folder.empty() ? "." : parts.folder, drives);
  std::error_code error;
  // Leaving folder unset tells the caller that the folder is missing, as opposed to having no
  // matches.
  if (!folder || !fs::is_directory(*folder, error)) return matches;
  if (folder->size() > 1 && folder->back() == '/') folder->pop_back();
  matches.folder = *folder;
  for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (matchesPattern(name, parts.name)) matches.names.push_back(std::move(name));
  }
  // Listing order is unspecified; sorting keeps the log and the order of the work the same from
  // run to run.
  std::sort(matches.names.begin(), matches.names.end());
  return matches;
}

bool pathExists(std::string_view suitePath, const DriveTable& drives) {
  std::string_view path = withoutFinalSeparators(suitePath);
  // A pattern exists when at least one entry fits it, folders included.
  if (hasWildcards(splitLastComponent(path).name)) return !findMatches(path, drives).names.empty();
  auto native = toNativePath(path, drives);
  std::error_code error;
  return native && fs::exists(*native, error);
}

}  // namespace tavo::batch
