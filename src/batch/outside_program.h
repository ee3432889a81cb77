// Outside programs named in a batch file (the data-file utilities "CFIL", "CSrt", "CScn",
// "CCVT", or any other word that is not a command of the runner): looked up by name, ignoring
// case, in the suite's library folder and then in each folder of PATH, and run with the words of
// the line as their arguments, exactly as written (no shell, no quotes, no wildcards). Each runs
// in the runner's working folder with its standard input and outputs, inheriting no other open
// file, and the runner waits for it to end, as the command interpreter does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_path.h"

namespace tavo::batch {

// The native path of the program: an executable file whose name is `name` ignoring case, in
// `libraryFolder` (a native folder; empty for none) or in a folder of `searchPath` (folders
// separated by ":", an empty one meaning the working folder, as PATH has them).
std::optional<std::string> findProgram(std::string_view name, const std::string& libraryFolder,
                                       std::string_view searchPath);

// Runs the program found for `words[0]` with `words[1..]` as its arguments and waits for it.
// What happened, for the log: "terminó con código N", "terminó por la señal N" or "error: ...",
// the program named by its suite path among `drives`.
std::string runProgram(const std::vector<std::string>& words, const std::string& libraryFolder,
                       std::string_view searchPath, const DriveTable& drives);

}  // namespace tavo::batch
