// Suite paths as the command interpreter looks them up: the last component may hold the
// wildcards "*" (any run of characters, none included) and "?" (exactly one character), and
// names match ignoring case (the Spanish letters too). Folders are resolved by the platform's
// file layer with the host's drives; the wildcards apply to the last component only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_path.h"

namespace tavo::batch {

bool hasWildcards(std::string_view name);

// True when `name` matches `pattern` ignoring case; characters, not bytes, are counted. A pattern
// ending in ".*" also matches a name without a dot that matches what comes before ("*.*" every
// name, "leame.*" "LEAME").
bool matchesPattern(std::string_view name, std::string_view pattern);

// A suite path cut after its last "\" or "/" (or after a drive's "C:" when it has none): the
// folder part as written ("C:\DAT\", "C:", "" for a bare name) and the last component.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts splitLastComponent(std::string_view suitePath);

// The path without its final separators, except the one of a drive's folder ("\", "C:\").
std::string_view withoutFinalSeparators(std::string_view suitePath);

// The entries of a folder whose names match the last component of `suitePattern`.
struct Matches {
  std::optional<std::string> folder;  // the folder's native path; nothing when it does not exist
  std::vector<std::string> names;     // as they are on disk, in byte order; "." and ".." never
};
Matches findMatches(std::string_view suitePattern, const DriveTable& drives);

// What "if exist" asks: a file or a folder is there, with or without a final separator; the
// last component may hold wildcards.
bool pathExists(std::string_view suitePath, const DriveTable& drives);

}  // namespace tavo::batch
