/*
 * One process-wide list of event texts behind one mutex, so threads can add, copy and clear
 * without seeing it half changed.
 */
#include "suite/lifecycle_log.h"

#include <mutex>

namespace tavo::suite {

namespace {

struct Log {
  std::mutex mutex;
  std::vector<std::string> events;
};

Log& log() {
  static Log l;
  return l;
}

}  // namespace

void recordLifecycle(std::string event) {
  std::lock_guard lock(log().mutex);
  log().events.push_back(std::move(event));
}

std::vector<std::string> lifecycleEvents() {
  std::lock_guard lock(log().mutex);
  // The copy is made before the lock is released.
  return log().events;
}

void clearLifecycleEvents() {
  std::lock_guard lock(log().mutex);
  log().events.clear();
}

}  // namespace tavo::suite
