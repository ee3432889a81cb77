// Files the process must never open itself: the suite database and the files its engine keeps
// beside it. On POSIX systems closing any descriptor of a file drops every lock the process holds
// on that file, the database engine's included; a text file the user names (a model, an INI file,
// an employee file chosen in "...") could be one of them.
#pragma once

#include <string>

namespace tavo {

// `nativePath` is held from now on, with its journal, write-ahead log and index ("-journal",
// "-wal", "-shm"), until it is let go.
void holdFile(const std::string& nativePath);
void letGoOfFile(const std::string& nativePath);

// True when `nativePath` is a held file or one of its companions, by any name or link; found
// without opening anything.
bool isHeldFile(const std::string& nativePath);

}  // namespace tavo
