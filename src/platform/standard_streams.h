// The program's standard input and outputs carry bytes as they are: the transcript's lines end
// in "\n" and a script is read as it was written, on every system.
#pragma once

namespace tavo {

// Called once, before anything is read or written (standard_streams_posix.cc, where they do
// already).
void useBinaryStandardStreams();

}  // namespace tavo
