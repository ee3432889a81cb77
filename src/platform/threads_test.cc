/*
 * Exercises the threads layer through its public functions: numbering, stack size, escaping
 * exceptions, per-thread objects, notifications and the record of busy and waiting threads. The
 * fixture makes the test's own thread thread 1 and empties its queue, because the layer's state
 * outlives a single test. Tests hold started threads at a Gate or collect their results through
 * promises and atomics. The bodies capture locals by reference, so waitForStartedThreads has to
 * come before those locals go out of scope.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/system_faults.h"

namespace tavo {
namespace {

using namespace std::chrono_literals;

// A gate a started thread waits at, inside an IdleScope or not.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    // Opening is permanent, so a thread that arrives later passes at once.
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers both a gate opened before the wait began and a spurious wakeup.
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    becomeMainThread();
    // A notification left for thread 1 by an earlier test would otherwise be taken as this test's
    // own.
    while (takeNotification(0ms)) {
    }
  }
  // Each test waits for its threads itself, before what they use goes out of scope.
  void TearDown() override { setMainThreadWakeup(nullptr); }
};

TEST_F(ThreadsTest, NumbersThreadsFromACounter) {
  EXPECT_EQ(currentThreadNumber(), 1);
  std::promise<int> seen;
  int number = startThread([&] { seen.set_value(currentThreadNumber()); }, 0, "numbered");
  // Not compared with exactly 2: the counter runs on across the tests of one process.
  EXPECT_GE(number, 2);
  EXPECT_EQ(seen.get_future().get(), number);
  int next = startThread([] {}, 0, "next");
  EXPECT_GT(next, number);
  waitForStartedThreads();  // before `seen` goes
  int other = -1;
  std::thread([&] { other = currentThreadNumber(); }).join();
  EXPECT_EQ(other, 0);  // not started by this layer
}

TEST_F(ThreadsTest, RaisesTheStackToTheMinimum) {
  // One request below the minimum and one above it: 16384 bytes must become at least 8 MiB, while
  // 24 MiB must not be cut down to that.
  for (std::size_t requested : {std::size_t{16384}, std::size_t{24u << 20}}) {
    std::promise<std::size_t> size;
    startThread([&] { size.set_value(test::stackSizeOfThisThread()); }, requested, "stack");
    std::size_t got = size.get_future().get();
    // The thread may still be inside set_value when get() returns, and `size` goes at the end of
    // each round.
    waitForStartedThreads();
    EXPECT_GE(got, std::max(requested, kMinimumThreadStack)) << requested;
  }
}

TEST_F(ThreadsTest, AnEscapingExceptionEndsOnlyItsThread) {
  testing::internal::CaptureStderr();
  startThread([] { throw std::runtime_error("boom"); }, 0, "thrower");
  // The message is printed by the ending thread, so the captured text is complete only after this
  // wait.
  waitForStartedThreads();
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("thrower"), std::string::npos) << errors;
  EXPECT_NE(errors.find("boom"), std::string::npos) << errors;
  EXPECT_EQ(liveThreadCount(), 0);
  std::promise<void> ran;
  startThread([&] { ran.set_value(); }, 0, "after");
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
  waitForStartedThreads();
}

// A thread's PerThread objects are destroyed whole (what they hold still there), a started
// thread's before it counts as ended, any other thread's when it ends.
TEST_F(ThreadsTest, WaitsForStartedThreadsAndDestroysTheirOwnObjectsWhole) {
  // Static because Held's destructor uses both: a local class cannot reach the function's
  // automatic variables.
  static std::mutex mutex;
  static std::vector<std::string> destroyed;
  struct Held {
    std::string text;
    ~Held() {
      // Widens the gap between a body's return and the end of its clean-up. If the wait returned
      // too early, names would be missing from `destroyed`.
      std::this_thread::sleep_for(20ms);
      std::lock_guard lock(mutex);
      destroyed.push_back(text);
    }
  };
  // Two objects of one type, to show that storage is kept per PerThread and not per type.
  static PerThread<Held> first, second;
  auto use = [](const std::string& name) {
    first.get().text = name + " first, long enough to live on the heap";
    second.get().text = name + " second, long enough to live on the heap";
    EXPECT_EQ(&first.get(), &first.get());
  };
  destroyed.clear();
  Gate gate;
  for (const char* name : {"a", "b", "c"}) {
    startThread(
        [&, name] {
          use(name);
          gate.wait();
        },
        0, "worker");
  }
  // Holds whether or not the workers have reached the gate, since none can end before it opens.
  EXPECT_EQ(liveThreadCount(), 3);
  gate.open();
  waitForStartedThreads();
  EXPECT_EQ(liveThreadCount(), 0);
  std::thread other([&] { use("d"); });
  other.join();
  // Threads end in no fixed order. The expected list below is built already sorted, "a first"
  // before "a second" before "b first".
  std::sort(destroyed.begin(), destroyed.end());
  std::vector<std::string> whole;
  for (const char* name : {"a", "b", "c", "d"}) {
    whole.push_back(name + std::string(" first, long enough to live on the heap"));
    whole.push_back(name + std::string(" second, long enough to live on the heap"));
  }
  EXPECT_EQ(destroyed, whole);
}

TEST_F(ThreadsTest, DeliversNotificationsInOrderToLiveThreads) {
  std::atomic<int> wakeups{0};
  setMainThreadWakeup([&] {
    liveThreadCount();  // takes this layer's lock: the wakeup is called outside it
    ++wakeups;
  });
  EXPECT_TRUE(notify(1, 10, 20));
  EXPECT_TRUE(notify(1, 11, 21));
  // notify calls the wakeup on the sending thread, here this one, so both calls have happened by
  // now.
  EXPECT_EQ(wakeups.load(), 2);
  auto first = takeNotification(0ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 10);
  EXPECT_EQ(first->parameter, 20);
  EXPECT_EQ(first->sender, 1);
  EXPECT_EQ(takeNotification(0ms)->code, 11);
  EXPECT_FALSE(takeNotification(0ms));
  EXPECT_FALSE(notify(9999, 1, 1));

  // A started thread answers its notification back to thread 1.
  int worker = startThread(
      [] {
        auto n = takeNotification(10s);
        if (n) notify(1, n->code + 1, n->sender);
      },
      0, "answers");
  // The worker's queue exists once startThread returns, so this is kept even if the worker is not
  // waiting yet. It answers with 41 + 1 and the sender it saw, thread 1.
  EXPECT_TRUE(notify(worker, 41, 0));
  auto answer = takeNotification(10s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 42);
  EXPECT_EQ(answer->parameter, 1);
  EXPECT_EQ(answer->sender, worker);
  waitForStartedThreads();  // the worker's notify has called the wakeup by the time it ends
  EXPECT_EQ(wakeups.load(), 3);
  EXPECT_FALSE(notify(worker, 1, 1));  // it has ended
}

TEST_F(ThreadsTest, TakingANotificationTimesOut) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(takeNotification(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  // Starts filled, so that finding it empty proves the call returned nothing.
  std::optional<Notification> fromUnnumbered = Notification{};
  std::thread([&] { fromUnnumbered = takeNotification(10ms); }).join();
  EXPECT_FALSE(fromUnnumbered);
}

TEST_F(ThreadsTest, IsQuietWhenEveryStartedThreadWaits) {
  EXPECT_TRUE(waitUntilQuiet(0ms));
  Gate busyGate, idleGate;
  std::atomic<bool> inside{false};
  startThread(
      [&] {
        busyGate.wait();  // busy: waiting outside an IdleScope
        // The outer scope already makes the thread count as waiting; the nested one checks that a
        // second scope does not upset that.
        IdleScope idle(true);
        {
          IdleScope nested;
          inside = true;
          idleGate.wait();
        }
      },
      0, "quiet");
  // Runs into its timeout: the thread blocks at busyGate, but outside an IdleScope it still counts
  // as busy.
  EXPECT_FALSE(waitUntilQuiet(50ms));
  busyGate.open();
  EXPECT_TRUE(waitUntilQuiet(10s));
  while (!inside) std::this_thread::sleep_for(1ms);
  // Read only once `inside` is set. The outer scope alone is enough for quiet, and entering the
  // nested one afterwards could still move the stamp.
  unsigned long long stamp = activityStamp();
  EXPECT_TRUE(waitUntilQuiet(0ms));
  EXPECT_EQ(activityStamp(), stamp);  // nothing happened in between
  idleGate.open();
  waitForStartedThreads();
  EXPECT_GT(activityStamp(), stamp);
  EXPECT_TRUE(waitUntilQuiet(0ms));
}

TEST_F(ThreadsTest, AThreadWaitingForANotificationIsQuiet) {
  int waiter = startThread([] { takeNotification(10s); }, 0, "waiter");
  EXPECT_TRUE(waitUntilQuiet(10s));
  // Ends the waiter now instead of after its ten seconds.
  notify(waiter, 1, 1);
  waitForStartedThreads();
}

TEST_F(ThreadsTest, TheMainThreadsIdleScopeCountsNothing) {
  unsigned long long stamp = activityStamp();
  {
    IdleScope idle;
    EXPECT_EQ(activityStamp(), stamp);
  }
  EXPECT_EQ(activityStamp(), stamp);
  Gate gate;
  startThread([&] { gate.wait(); }, 0, "busy");
  // The start itself moves the stamp, however far the new thread has got.
  EXPECT_GT(activityStamp(), stamp);
  {
    IdleScope idle;  // thread 1 waiting does not make the busy thread quiet
    EXPECT_FALSE(waitUntilQuiet(20ms));
  }
  gate.open();
  waitForStartedThreads();  // before the gate goes
}

TEST_F(ThreadsTest, ManyThreadsStartNotifyAndEndCleanly) {
  std::atomic<int> received{0};
  std::vector<int> numbers;
  for (int i = 0; i < 16; ++i) {
    numbers.push_back(startThread(
        [&] {
          // Leaves on code 0, or when ten seconds bring nothing, so a lost stop message cannot
          // hang the test.
          while (auto n = takeNotification(10s)) {
            if (n->code == 0) return;
            ++received;
          }
        },
        0, "many"));
  }
  for (int round = 0; round < 20; ++round) {
    for (int n : numbers) notify(n, 1, round);
  }
  // Sent last and taken oldest first, the stop comes after a thread's 20 counted messages. The
  // total is therefore exactly 16 * 20 = 320.
  for (int n : numbers) notify(n, 0, 0);
  waitForStartedThreads();
  EXPECT_EQ(received.load(), 16 * 20);
}

}  // namespace
}  // namespace tavo
