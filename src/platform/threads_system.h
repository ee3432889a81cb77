// What the threads layer needs of the operating system, one file per platform
// (threads_posix.cc): the portable bookkeeping is in threads.cc.
#pragma once

#include <cstddef>
#include <string>

namespace tavo::detail {

// Runs `run(argument)` on a new detached thread with a stack of at least `stackSize` bytes; false,
// with nothing started, when the system refuses.
bool startSystemThread(void (*run)(void* argument), void* argument, std::size_t stackSize);

// Names the calling thread for debuggers and the system's tools, as far as the system keeps it.
void nameSystemThread(const std::string& name);

}  // namespace tavo::detail
