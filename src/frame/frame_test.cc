// The frame's rules that no transcript shows: the rights rule for the procedures a window runs,
// and the response the procedure leaves in GLOBALRESPONSE.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frame/framed_window.h"
#include "module/exports.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "store/database.h"
#include "suite/shared_values.h"
#include "tests/support/suite_folder.h"
#include "tests/support/temp_folder.h"

// A window procedure of the module, exported under this name.
extern "C" void TAVO_GENCNS(void);

namespace tavo::frame {
namespace {

const rt::WindowDef& testWindow() {
  static const rt::WindowDef def = {
      "test$frame", "Prueba del marco",
      100,          60,
      "",           {rt::button("?Go", "Ir"), rt::button("?Close", "Salir")}};
  return def;
}

// A procedure of its own, not in the module's table.
const module::WindowProcedure& testProcedure() {
  static const module::WindowProcedure procedure{.exportName = "TEST:FRAME",
                                                 .procedureName = "Test:Frame",
                                                 .window = testWindow,
                                                 .securedControls = {"?Go"}};
  return procedure;
}

// Records the request that reaches runChild, which is the one FramedWindow::run lets through after
// the rights rule. A childRequest still at -1 means runChild was never called.
class ChildRunner : public FramedWindow {
 public:
  ChildRunner() : FramedWindow(testProcedure()) {}
  int childRequest = -1;

 protected:
  void beforeOpen() override { cancelWith("?Close"); }
  int runChild(int, int request) override {
    childRequest = request;
    return suite::kRequestCompleted;
  }
};

// The sample database is opened once for all the tests, while the constructor sets the user and
// the rights again before each one, because the tests change these shared values.
class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new test::TempFolder;
    ASSERT_TRUE(test::openSampleDatabase(folder->at("suite.db")));
  }
  static void TearDownTestSuite() {
    // The database file lies in the folder, so it is closed before the folder is deleted.
    store::Database::close();
    delete folder;
  }
  FrameTest() {
    auto& v = suite::values();
    v.zulUsuario.set("ADMIN");
    v.zulAplicacion.set("SUITE");
    // Four zeros make the window's rights sum 0, the case of a user without any right.
    v.zulAAdi.set(0);
    v.zulAMod.set(0);
    v.zulABor.set(0);
    v.zulAVeronly.set(0);
  }

  // Opens the test window on a thread of its own and asks it to run a child with `request`.
  int childRequestFor(int request) {
    // Stays -1 when init refuses the window, so that the caller's comparison fails instead of
    // passing on an old request.
    int seen = -1;
    std::thread procedure([&] {
      ChildRunner window;
      if (window.init() == suite::kLevelBenign) {
        window.run(1, request);
        seen = window.childRequest;
      }
      window.kill();
      window.window().close(window.response);
    });
    // The thread writes seen through a reference, so it must have ended before the value is read.
    procedure.join();
    return seen;
  }

  static test::TempFolder* folder;
};

test::TempFolder* FrameTest::folder = nullptr;

TEST_F(FrameTest, AUserWithoutAnyRightRunsEveryChildForViewingOnly) {
  EXPECT_EQ(childRequestFor(suite::kSelectRecord), suite::kViewRecord);
  EXPECT_EQ(childRequestFor(suite::kChangeRecord), suite::kViewRecord);
  // The rights are summed in init, so a change counts only for a window opened after it; each call
  // here opens a new one. The view-only right adds to the sum like the others and lets the select
  // request through unchanged.
  suite::values().zulAVeronly.set(1);
  EXPECT_EQ(childRequestFor(suite::kSelectRecord), suite::kSelectRecord);
  suite::values().zulAVeronly.set(0);
  suite::values().zulAMod.set(1);
  EXPECT_EQ(childRequestFor(suite::kChangeRecord), suite::kChangeRecord);
}

TEST_F(FrameTest, ARefusedUserEndsTheOpeningWithAFatalResult) {
  suite::values().zulUsuario.set("NADIE");
  std::atomic<int> result{-1};
  std::thread procedure([&] {
    ChildRunner window;
    result = window.init();
    EXPECT_EQ(window.kill(), suite::kLevelNotify) << "no closing step for a window never opened";
  });
  procedure.join();
  EXPECT_EQ(result.load(), suite::kLevelFatal);
  EXPECT_TRUE(rt::Runtime::openWindows().empty());
}

TEST_F(FrameTest, TheProcedureLeavesItsResponseInItsThreadsGlobalResponse) {
  std::atomic<int> response{-1};
  int thread = startThread(
      [&] {
        // A marker that would still be there at the end if the procedure left its thread's
        // response alone.
        suite::globalResponse() = 99;
        TAVO_GENCNS();
        response = suite::globalResponse();
      },
      0, "gencns");
  ASSERT_NE(thread, 0);
  std::shared_ptr<rt::WindowCore> window;
  // The window opens on the other thread at a moment unknown here, so it is looked for by thread
  // number, up to 2000 times with 2 ms between tries.
  for (int i = 0; i < 2000 && !window; ++i) {
    for (const auto& w : rt::Runtime::openWindows()) {
      if (w->thread() == thread) window = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(window);
  window->userAccept(*window->find("?Close"));
  // The started thread stores into the local response after its window has closed, so its end is
  // awaited before the value is read.
  waitForStartedThreads();
  EXPECT_EQ(response.load(), suite::kRequestCancelled);
  EXPECT_EQ(suite::globalResponse(), 0) << "another thread's response is its own";
}

}  // namespace
}  // namespace tavo::frame
