/*
 * Puts the portable threads layer on pthreads. A new thread receives its function and argument in
 * a heap-allocated Start, and clean-up at its end hangs on the destructor of a thread_local.
 */
#include <pthread.h>
#include <unistd.h>

#include "platform/threads_system.h"

namespace tavo::detail {

namespace {

struct Start {
  void (*run)(void*);
  void* argument;
};

void* startRoutine(void* start) {
  // Copied out and freed first, so the block does not stay allocated while `run` works.
  Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.run(s.argument);
  return nullptr;
}

// The C library destroys a thread's thread_local objects while their storage still holds them.
struct Release {
  void* objects = nullptr;
  ~Release() {
    if (objects != nullptr) releaseThreadObjects(objects);
  }
};
thread_local Release release;

}  // namespace

void releaseAtThreadEnd(void* objects) {
  release.objects = objects;
}

bool startSystemThread(void (*run)(void* argument), void* argument, std::size_t stackSize) {
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages, since pthreads may refuse other sizes: with 4096-byte pages, 10000
  // becomes 12288.
  std::size_t stack = (stackSize + page - 1) / page * page;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* start = new Start{run, argument};
  pthread_t thread;
  int failed = pthread_create(&thread, &attributes, startRoutine, start);
  pthread_attr_destroy(&attributes);
  // startRoutine never ran, so the Start is still owned here.
  if (failed != 0) delete start;
  return failed == 0;
}

void nameSystemThread(const std::string& name) {
  std::string shortName = name.substr(0, 15);  // the kernel keeps 15 bytes
  if (!shortName.empty()) pthread_setname_np(pthread_self(), shortName.c_str());
}

}  // namespace tavo::detail
