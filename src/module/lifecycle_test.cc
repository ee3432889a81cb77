// The module's start-up and shut-down, each case in a fresh process of this program, where the
// module has just been loaded: the guard flags and the order of the calls into the suite are then
// those of one host's life.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "module/data_file_order.h"
#include "module/exports.h"
#include "module/module_objects.h"
#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "store/database.h"
#include "suite/lifecycle_log.h"
#include "suite/shared_values.h"
#include "tests/support/suite_folder.h"
#include "tests/support/temp_folder.h"

// Two of the module's window procedures, exported under these names.
extern "C" void TAVO_INSTARH(void);
extern "C" void TAVO_GENCNS(void);

namespace tavo::module {
namespace {

// The order must match the calls in both TAVO_INIT and TAVO_KILL; a library added or moved there
// has to change here too.
const char* const kLibraries[] = {"RT55", "FANU0", "VOKA",  "FANU1",
                                  "GERO", "ZUL55", "TUSBE", "KOP"};

// `errors` and `ini` are the arguments as the libraries log them, while `managers` is the owner of
// the handler the file managers receive. They differ for a null argument: the libraries log
// "null", but the managers get the module's own "tavo". With 355 data files and 8 libraries the
// list has 363 events, the managers first.
std::vector<std::string> expectedInit(const std::string& errors, const std::string& ini,
                                      const std::string& managers) {
  std::vector<std::string> events;
  for (const auto& name : dataFileOrder()) events.push_back("SetErrors " + name + " " + managers);
  for (const char* l : kLibraries) {
    events.push_back(std::string(l) + ":INIT errors=" + errors + " ini=" + ini);
  }
  return events;
}

std::vector<std::string> expectedKill() {
  std::vector<std::string> events;
  for (const char* l : kLibraries) events.push_back(std::string(l) + ":KILL");
  return events;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Lifecycle : public ::testing::Test {
 protected:
  // The "threadsafe" style runs the program again for each death test instead of only forking, so
  // the child loads the module anew, with both guard flags clear and an empty event log.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs the statements in a fresh process of this program and expects them to pass there.
template <class Statements>
void endWithTheirOutcome(Statements statements) {
  // Failures recorded in the child do not reach the parent, so they are turned into the exit code.
  // A fatal ASSERT only returns from the statements and is still counted here.
  statements();
  std::exit(::testing::Test::HasFailure() ? 1 : 0);
}
// Variadic because commas in the statements would otherwise split them into several arguments. The
// empty pattern accepts whatever the child prints.
#define IN_FRESH_PROCESS(...) \
  EXPECT_EXIT(endWithTheirOutcome([&] { __VA_ARGS__; }), ::testing::ExitedWithCode(0), "")

TEST_F(Lifecycle, InitWithNullsKeepsTheModulesObjectsAndPassesTheNullsOn) {
  IN_FRESH_PROCESS({
    EXPECT_EQ(dataFileOrder().size(), 355u);
    TAVO_INIT(nullptr, nullptr);
    EXPECT_EQ(suite::lifecycleEvents(), expectedInit("null", "null", "tavo"));
    EXPECT_EQ(currentErrors()->owner(), "tavo");
    EXPECT_EQ(currentIni()->owner(), "tavo");
    EXPECT_EQ(currentIni()->fileName(), "tavo.INI");
  });
}

// The second INIT returns at its flag before it looks at its arguments, so "otro" reaches neither
// the references nor the log. The references are plain pointers: a host's objects must stay alive
// as long as they are in force.
TEST_F(Lifecycle, InitWithTheHostsObjectsPutsThemInForceOnceOnly) {
  IN_FRESH_PROCESS({
    suite::ErrorClass hostErrors("host"), otherErrors("otro");
    suite::INIClass hostIni("host"), otherIni("otro");
    TAVO_INIT(&hostErrors, &hostIni);
    TAVO_INIT(&otherErrors, &otherIni);
    EXPECT_EQ(suite::lifecycleEvents(), expectedInit("host", "host", "host"));
    EXPECT_EQ(currentErrors(), &hostErrors);
    EXPECT_EQ(currentIni(), &hostIni);
  });
}

// Each argument is judged on its own: the host's error handler goes in force while the null leaves
// the module's INI manager where the load put it.
TEST_F(Lifecycle, InitWithOnlyAnErrorHandlerKeepsTheModulesIniManager) {
  IN_FRESH_PROCESS({
    suite::ErrorClass hostErrors("host");
    TAVO_INIT(&hostErrors, nullptr);
    EXPECT_EQ(suite::lifecycleEvents(), expectedInit("host", "null", "host"));
    EXPECT_EQ(currentIni()->owner(), "tavo");
  });
}

TEST_F(Lifecycle, KillRunsOnceInTheOrderOfInitWithOrWithoutInit) {
  IN_FRESH_PROCESS({
    TAVO_KILL();
    TAVO_KILL();
    EXPECT_EQ(suite::lifecycleEvents(), expectedKill());
    // The flags are independent: an INIT that never ran still runs after a KILL.
    TAVO_INIT(nullptr, nullptr);
    EXPECT_EQ(suite::lifecycleEvents(),
              joined(expectedKill(), expectedInit("null", "null", "tavo")));
  });
  // The second INIT and KILL add no events, because neither flag is cleared by the other call.
  IN_FRESH_PROCESS({
    TAVO_INIT(nullptr, nullptr);
    TAVO_KILL();
    TAVO_INIT(nullptr, nullptr);
    TAVO_KILL();
    EXPECT_EQ(suite::lifecycleEvents(),
              joined(expectedInit("null", "null", "tavo"), expectedKill()));
  });
}

// Runs in the test process itself, so it first requires that no import file is alive there.
TEST_F(Lifecycle, TheImportFileIsMadeAndReleasedOnlyOnTheThreadsThatUseIt) {
  ASSERT_EQ(liveImportFiles(), 0);
  std::thread([] { threadStatus(); }).join();  // a thread that never imports
  EXPECT_EQ(liveImportFiles(), 0);
  // Two calls on one thread give the same object and raise the count once. It is read again after
  // the join, when the end of the thread must have lowered it.
  std::thread([] {
    TextFile& first = threadImportFile();
    EXPECT_EQ(&threadImportFile(), &first) << "one a thread";
    EXPECT_EQ(liveImportFiles(), 1);
  }).join();
  EXPECT_EQ(liveImportFiles(), 0);
}

TEST_F(Lifecycle, ExportsResolveBySuiteNameIgnoringCase) {
  EXPECT_EQ(tavo_export("TAVO:INIT"), reinterpret_cast<void*>(&TAVO_INIT));
  EXPECT_EQ(tavo_export("tavo:instarh"), reinterpret_cast<void*>(&TAVO_INSTARH));
  // The first three names come from the fixed export table, the other nine from descriptors that
  // the windows' files register at load; a window that did not register fails here.
  const char* const names[] = {"TAVO:INIT",    "TAVO:KILL",    "O_VERVRF",       "PELUX:TREEAPP",
                               "TAVO:INSTARH", "TAVO:INSTAPL", "TAVO:CONVOTROS", "TAVO:BRWINI",
                               "TAVO:FRMINI",  "TAVO:IMPINI",  "TAVO:WINGENCPR", "TAVO:GENCNS"};
  for (const char* n : names) EXPECT_NE(tavo_export(n), nullptr) << n;
  EXPECT_EQ(tavo_export("TAVO:NADA"), nullptr);
  EXPECT_EQ(tavo_export(""), nullptr);
  EXPECT_EQ(tavo_export(nullptr), nullptr);
}

// The window runs on a thread of its own, so the test waits for started threads before it reads
// the reported names: the window's own, then an empty one.
TEST_F(Lifecycle, WindowsReportTheirNamesToTheModulesHandlerWhenTheHostGaveNone) {
  IN_FRESH_PROCESS({
    test::TempFolder folder;
    ASSERT_TRUE(test::openSampleDatabase(folder.at("suite.db")));
    suite::values().zulUsuario.set("ADMIN");
    suite::values().zulAplicacion.set("SUITE");
    becomeMainThread();
    TAVO_INIT(nullptr, nullptr);
    startThread([] { TAVO_GENCNS(); }, 0, "TAVO:GENCNS");
    std::shared_ptr<rt::WindowCore> window;
    for (int i = 0; i < 1000 && !window; ++i) {
      // The window opens at some moment after the thread starts, so it is polled for: at most 1000
      // tries 5 ms apart, about 5 seconds, before the assertion below gives up.
      auto open = rt::Runtime::openWindows();
      if (!open.empty()) window = open.back();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(window->procedure(), "Tavo:GenCNS");
    window->userClose();
    waitForStartedThreads();
    EXPECT_EQ(currentErrors()->procedureNames(), (std::vector<std::string>{"Tavo:GenCNS", ""}));
    TAVO_KILL();
  });
}

}  // namespace
}  // namespace tavo::module
