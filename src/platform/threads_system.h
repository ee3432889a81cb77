// What the threads layer needs of the operating system, one file per platform
// (threads_posix.cc): the portable bookkeeping is in threads.cc.
#pragma once

#include <cstddef>
#include <string>

namespace tavo::detail {

// Runs `run(argument)` on a new detached thread with a stack of at least `stackSize` bytes; false,
// with nothing started, when the system refuses.
bool startSystemThread(void (*run)(void* argument), void* argument, std::size_t stackSize);

// Has `releaseThreadObjects(objects)` called when the calling thread ends, whoever started it,
// with `objects` as given here (not read back from the thread's own storage, which the system may
// have freed by then); nullptr takes back what was given.
void releaseAtThreadEnd(void* objects);
// The portable part's, in threads.cc: destroys the thread's PerThread objects.
void releaseThreadObjects(void* objects);

// Names the calling thread for debuggers and the system's tools, as far as the system keeps it.
void nameSystemThread(const std::string& name);

}  // namespace tavo::detail
