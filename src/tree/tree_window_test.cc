// The tree window driven in-process, for what a script cannot do: resize the window as a real
// one is resized.
#include <gtest/gtest.h>

#include <chrono>

#include "module/exports.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "suite/shared_values.h"
#include "tests/support/suite_folder.h"

extern "C" void PELUX_TREEAPP(void);

namespace tavo::tree {
namespace {

using namespace std::chrono_literals;

// Waits until the window's thread has taken every queued event and waits for the next. Quiet
// and an empty queue, read one after the other, are not enough: a thread just woken still waits,
// and once it has left its wait its event no longer counts as queued. An event stays queued until
// its thread has left the wait, which moves the activity stamp, so an unchanged stamp on both
// sides tells that no event was taken in between.
bool settle() {
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    unsigned long long before = activityStamp();
    if (waitUntilQuiet(50ms) && rt::queuedEvents() == 0 && activityStamp() == before) return true;
  }
  return false;
}

TEST(TreeWindow, AResizedWindowResizesTheTreeToItsWidthLessNineAndHeightLessEightyNine) {
  test::SuiteFolder suite;
  // The sample suite's user and application, as the host gives them.
  suite::values().zulUsuario.set("ADMIN");
  suite::values().zulAplicacion.set("SUITE");
  suite.withDatabase([](store::Connection&) {
    ASSERT_NE(startThread([] { PELUX_TREEAPP(); }, 25000, "tree"), 0);
    ASSERT_TRUE(settle());
    auto open = rt::Runtime::openWindows();
    ASSERT_EQ(open.size(), 1u);
    rt::WindowCore& tree = *open.front();
    int list = *tree.find("?LIST1");
    EXPECT_EQ(tree.control(list).width, 0);  // as laid out
    EXPECT_EQ(tree.userResize(250, 420), rt::Refusal::kNone);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tree.control(list).width, 241);
    EXPECT_EQ(tree.control(list).height, 331);
    EXPECT_EQ(tree.userClose(), rt::Refusal::kNone);
    waitForStartedThreads();
  });
}

}  // namespace
}  // namespace tavo::tree
