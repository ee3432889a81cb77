// The platform's threads: numbered (1 is the host's main thread; a started thread gets the next
// number), started with a stack size that is a minimum, never below what the libraries need,
// with notifications between them, and with the activity record that lets a driver (the script
// runner) wait until every started thread is waiting for something.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tavo {

// The stack every started thread gets at least: enough for the window runtime, SQLite, Qt and
// the sanitizers' instrumentation.
inline constexpr std::size_t kMinimumThreadStack = 8u << 20;

// The calling thread's number: 1 for the thread that called `becomeMainThread`, the number given
// by `startThread` for a started thread, 0 for any other thread.
int currentThreadNumber();

// Makes the calling thread thread 1. The host calls it first thing.
void becomeMainThread();

// Starts `body` on a new thread with a stack of at least `stackSize` bytes (raised to
// kMinimumThreadStack). Returns the new thread's number, 0 when it could not start; the number
// and the thread's notification queue exist before the body runs. The thread counts as busy
// until it waits (IdleScope) or ends; it has ended once its PerThread objects are destroyed.
// An exception that escapes the body is printed to standard error and ends that thread only.
// `name` (its first 15 bytes) names the thread for debuggers.
int startThread(std::function<void()> body, std::size_t stackSize, std::string name);

// Blocks until every thread started by `startThread` has ended.
void waitForStartedThreads();
// Number of started threads that have not ended.
int liveThreadCount();

// A notification sent to a thread: a code and a parameter, as the assistants tree sends its host.
struct Notification {
  int code = 0;
  int parameter = 0;
  int sender = 0;  // thread number of the sender
};

// Queues a notification for thread `target`; false when no such thread lives.
bool notify(int target, int code, int parameter);
// Takes the oldest notification for the calling thread, waiting at most `timeout` (as in an
// IdleScope while it waits). Nothing after the timeout, or on a thread without a number.
std::optional<Notification> takeNotification(std::chrono::milliseconds timeout);
// Called whenever a notification is queued for thread 1 (from the sending thread, after the
// notification is queued and outside every lock of this layer), so that a host with an event loop
// can wake up. Set once by the host.
void setMainThreadWakeup(std::function<void()> wakeup);

// While an IdleScope lives, the calling thread counts as waiting (for an event, a dialog's
// answer). `responsive` marks a thread that keeps working but takes events between steps; it
// counts as waiting too, so that a driver may send it events, and responsiveThreadCount tells a
// driver that waits for windows to close that such work goes on. Scopes nest; only started threads
// are counted (thread 1 and threads this layer did not start count neither way).
class IdleScope {
 public:
  explicit IdleScope(bool responsive = false);
  ~IdleScope();
  IdleScope(const IdleScope&) = delete;
  IdleScope& operator=(const IdleScope&) = delete;

 private:
  bool counted_;
  bool responsive_;
};

// Started threads inside a responsive IdleScope now.
int responsiveThreadCount();

// Blocks until no started thread is busy (each has ended, or waits in an IdleScope), or until
// `timeout` passes; true when quiet. `activityStamp` grows whenever a thread starts, ends, or
// enters or leaves an IdleScope, so a caller can tell that nothing happened in between.
bool waitUntilQuiet(std::chrono::milliseconds timeout);
unsigned long long activityStamp();

namespace detail {
// The calling thread's object kept for `owner` (a PerThread), or nullptr; keeping one, which
// `destroy` destroys when the thread ends; and destroying it before that.
void* threadObject(const void* owner);
void keepThreadObject(const void* owner, void* object, void (*destroy)(void*));
void forgetThreadObject(const void* owner);
}  // namespace detail

// One T for each thread that uses it, made there on first use and destroyed when that thread
// ends, the last made first: a started thread's before it counts as ended, any other thread's
// when the system ends the thread. In place of a thread_local object with a destructor, which
// the Windows compiler's runtime destroys only after it has freed the object's storage. When the
// PerThread itself goes (its library unloaded, or the program ending), it destroys the calling
// thread's object; every other thread that used it must have ended by then.
template <typename T>
class PerThread {
 public:
  constexpr PerThread() = default;
  ~PerThread() { detail::forgetThreadObject(this); }
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  T& get() {
    if (void* kept = detail::threadObject(this)) return *static_cast<T*>(kept);
    auto* made = new T();
    detail::keepThreadObject(this, made, [](void* object) { delete static_cast<T*>(object); });
    return *made;
  }
};

}  // namespace tavo
