// Faults on demand in the process's file operations, for the tests that try every step of a
// write failing. They exist only in builds made with TAVO_FAULT_HOOKS (the presets the tests run
// in, never release) and act only when the environment variable TAVO_FAULTS says so:
//
//   TAVO_FAULTS=count:LOG         every file operation is noted in LOG, one line each:
//                                 "N OPERATION PATH"
//   TAVO_FAULTS=fail:N:ERROR:LOG  the same, and the Nth operation fails with ERROR (EIO or
//                                 ENOSPC); its line ends with " failed ERROR"
//   TAVO_FAULTS=fail:N+:ERROR:LOG the Nth and every later one fail, as on a disk that is full
//
// The operations counted are the platform's own writes (a temporary file made, bytes written, the
// sync, the rename over the target) and the suite database's writes, syncs and truncations. The
// plan is the process's own; a program it starts reads the variable afresh.
#pragma once

#include <string_view>

namespace tavo::faults {

enum class FileOperation { kCreate, kWrite, kSync, kTruncate, kRename };

// True when this build has the hooks.
bool available();

// Counts one operation on `path`: 0 when it may go ahead, else the error number (errno) it is to
// fail with.
int injected(FileOperation operation, std::string_view path);

}  // namespace tavo::faults
