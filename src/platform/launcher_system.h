// What the launcher needs of the operating system, one file per platform (launcher_posix.cc):
// the choice of runner and the bookkeeping of its end are in launcher.cc.
#pragma once

#include <optional>
#include <string>

namespace tavo::detail {

// The folder of the running program.
std::string runningProgramFolder();
// The runner program in `folder` ("tavo-batch"), or nothing when it is missing or may not be run.
std::optional<std::string> runnerProgram(const std::string& folder);

// Starts `program` with `argument` as its only argument, detached from this process: a session of
// its own, its standard input and outputs on the null device, no other open file inherited, the
// signals this process ignores or blocks back to their defaults; no shell. The process, or
// nothing when it could not be started.
std::optional<long long> startDetached(const std::string& program, const std::string& argument);
// Blocks until the started process ends, and lets the system forget it.
void awaitEnd(long long process);

}  // namespace tavo::detail
