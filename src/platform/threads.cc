#include "platform/threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/threads_system.h"

namespace tavo {
namespace {

struct Queue {
  std::deque<Notification> items;
  std::condition_variable arrived;
};

// Everything the threads share, under one mutex.
struct Registry {
  std::mutex mutex;
  std::condition_variable changed;  // a started thread ended, waited or went back to work
  int nextNumber = 2;
  int live = 0;
  int busy = 0;
  int responsive = 0;  // threads inside a responsive IdleScope: quiet, yet still working
  unsigned long long stamp = 0;
  std::map<int, std::shared_ptr<Queue>> queues;  // one a live thread
  std::function<void()> mainThreadWakeup;
};

Registry& registry() {
  static Registry* shared = new Registry;  // never destroyed: threads may outlive main's return
  return *shared;
}

thread_local int tlsNumber = 0;
thread_local bool tlsStarted = false;
thread_local int tlsIdleDepth = 0;

// The calling started thread stops or starts counting as busy. Registry mutex held.
void enterIdleLocked(Registry& r) {
  ++r.stamp;
  if (tlsIdleDepth++ == 0) {
    --r.busy;
    r.changed.notify_all();
  }
}

void leaveIdleLocked(Registry& r) {
  ++r.stamp;
  if (--tlsIdleDepth == 0) ++r.busy;
}

// The thread's PerThread objects, in the order they were made. Only a pointer lies in the
// thread's own storage, which may be gone by the time the system ends the thread.
struct ThreadObjects {
  struct Kept {
    const void* owner;
    void* object;
    void (*destroy)(void*);
  };
  std::vector<Kept> kept;
};
thread_local ThreadObjects* tlsObjects = nullptr;

// Takes a started thread out of the count, when it ends or could not be started.
void forgetStartedThread(int number) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.queues.erase(number);
  --r.live;
  --r.busy;
  ++r.stamp;
  r.changed.notify_all();
}

// Destroys the calling started thread's PerThread objects, then records its end.
void endStartedThread(int number) {
  if (ThreadObjects* objects = tlsObjects) {
    detail::releaseAtThreadEnd(nullptr);
    detail::releaseThreadObjects(objects);
  }
  forgetStartedThread(number);
}

struct StartRequest {
  std::function<void()> body;
  std::string name;
  int number;
};

void runStarted(void* argument) {
  std::unique_ptr<StartRequest> request(static_cast<StartRequest*>(argument));
  tlsNumber = request->number;
  tlsStarted = true;
  detail::nameSystemThread(request->name);
  try {
    request->body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "thread %d (%s) ended by an exception: %s\n", request->number,
                 request->name.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "thread %d (%s) ended by an exception\n", request->number,
                 request->name.c_str());
  }
  // What the body holds goes while the thread still counts: its code may lie in a library that
  // is unloaded once every started thread has ended.
  request->body = nullptr;
  endStartedThread(request->number);
}

}  // namespace

void* detail::threadObject(const void* owner) {
  if (ThreadObjects* objects = tlsObjects) {
    for (const auto& kept : objects->kept) {
      if (kept.owner == owner) return kept.object;
    }
  }
  return nullptr;
}

void detail::keepThreadObject(const void* owner, void* object, void (*destroy)(void*)) {
  if (tlsObjects == nullptr) {
    tlsObjects = new ThreadObjects;
    releaseAtThreadEnd(tlsObjects);
  }
  tlsObjects->kept.push_back({owner, object, destroy});
}

void detail::forgetThreadObject(const void* owner) {
  ThreadObjects* objects = tlsObjects;
  if (objects == nullptr) return;
  auto kept = std::find_if(objects->kept.begin(), objects->kept.end(),
                           [&](const ThreadObjects::Kept& k) { return k.owner == owner; });
  if (kept == objects->kept.end()) return;
  ThreadObjects::Kept found = *kept;
  objects->kept.erase(kept);
  found.destroy(found.object);
}

void detail::releaseThreadObjects(void* objects) {
  auto* own = static_cast<ThreadObjects*>(objects);
  // A destructor may still use (and so make) another of the thread's objects.
  tlsObjects = own;
  while (!own->kept.empty()) {
    ThreadObjects::Kept last = own->kept.back();
    own->kept.pop_back();
    last.destroy(last.object);
  }
  tlsObjects = nullptr;
  delete own;
}

int currentThreadNumber() {
  return tlsNumber;
}

void becomeMainThread() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  tlsNumber = 1;
  if (!r.queues.contains(1)) r.queues[1] = std::make_shared<Queue>();
}

int startThread(std::function<void()> body, std::size_t stackSize, std::string name) {
  Registry& r = registry();
  auto request = std::make_unique<StartRequest>();
  request->body = std::move(body);
  request->name = std::move(name);
  {
    std::lock_guard lock(r.mutex);
    request->number = r.nextNumber++;
    r.queues[request->number] = std::make_shared<Queue>();
    ++r.live;
    ++r.busy;
    ++r.stamp;
  }
  int number = request->number;

  std::size_t stack = std::max(stackSize, kMinimumThreadStack);
  if (!detail::startSystemThread(runStarted, request.get(), stack)) {
    forgetStartedThread(number);
    return 0;
  }
  (void)request.release();  // the thread owns it now
  return number;
}

void waitForStartedThreads() {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  r.changed.wait(lock, [&] { return r.live == 0; });
}

int liveThreadCount() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.live;
}

bool notify(int target, int code, int parameter) {
  Registry& r = registry();
  std::function<void()> wakeup;
  {
    std::lock_guard lock(r.mutex);
    auto found = r.queues.find(target);
    if (found == r.queues.end()) return false;
    found->second->items.push_back({code, parameter, currentThreadNumber()});
    found->second->arrived.notify_all();
    if (target == 1) wakeup = r.mainThreadWakeup;
  }
  if (wakeup) wakeup();
  return true;
}

std::optional<Notification> takeNotification(std::chrono::milliseconds timeout) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  auto found = r.queues.find(tlsNumber);
  if (found == r.queues.end()) return std::nullopt;
  std::shared_ptr<Queue> queue = found->second;
  if (queue->items.empty() && timeout.count() > 0) {
    bool counted = tlsStarted;
    if (counted) enterIdleLocked(r);
    queue->arrived.wait_for(lock, timeout, [&] { return !queue->items.empty(); });
    if (counted) leaveIdleLocked(r);
  }
  if (queue->items.empty()) return std::nullopt;
  Notification taken = queue->items.front();
  queue->items.pop_front();
  return taken;
}

void setMainThreadWakeup(std::function<void()> wakeup) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.mainThreadWakeup = std::move(wakeup);
}

IdleScope::IdleScope(bool responsive) : counted_(tlsStarted), responsive_(responsive) {
  if (!counted_) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (responsive_) ++r.responsive;
  enterIdleLocked(r);
}

IdleScope::~IdleScope() {
  if (!counted_) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (responsive_) --r.responsive;
  leaveIdleLocked(r);
}

int responsiveThreadCount() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.responsive;
}

bool waitUntilQuiet(std::chrono::milliseconds timeout) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  return r.changed.wait_for(lock, timeout, [&] { return r.busy == 0; });
}

unsigned long long activityStamp() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.stamp;
}

}  // namespace tavo
