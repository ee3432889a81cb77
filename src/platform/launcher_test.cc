/*
 * Runs BatchLauncher against a shell script installed as "tavo-batch" in a temporary folder, so a
 * real process is started. The script writes its argument, ids, standard streams and one probed
 * descriptor to a report, which the test waits for and checks line by line. The other cases cover
 * refused starts, the default runner folder and swapping the launcher that launcher() returns.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/suite_path.h"
#include "tests/support/system_faults.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

using namespace std::chrono_literals;

// A stand-in runner that reports what it was given and how it runs.
constexpr const char* kReportingRunner = R"(#!/bin/sh
here=$(dirname "$0")
read -r pid _ _ _ _ sid _ < /proc/$$/stat
in=$(readlink /proc/$$/fd/0)
out=$(readlink /proc/$$/fd/1)
err=$(readlink /proc/$$/fd/2)
leaked=$(readlink /proc/$$/fd/$(cat "$here/fd"))
printf '%s\n%s %s\n%s\n%s\n%s\n%s\n' "$1" "$pid" "$sid" "$in" "$out" "$err" "$leaked" > "$here/report.tmp"
mv "$here/report.tmp" "$here/report"
)";

// Polls up to 1000 times at 10 ms, about ten seconds, then reads what there is; a file that never
// came gives no lines. Existence is enough of a signal because the script renames its finished
// report into place.
std::vector<std::string> waitForLines(const std::string& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(10ms);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.write("runner/tavo-batch", kReportingRunner);
    // Without the execute permission runnerProgram would find no runner.
    std::filesystem::permissions(temp_.at("runner/tavo-batch"), std::filesystem::perms::owner_all);
    temp_.write("Batch/unzip.bat", "copy a b\r\n");
  }
  test::TempFolder temp_;
};

TEST_F(LauncherTest, StartsTheRunnerDetachedOnTheNativePath) {
  // An open file without close-on-exec, which the runner must not inherit (at a number the
  // runner's shell leaves alone).
  auto inheritable = std::make_unique<test::InheritableOpenFile>(temp_.at("Batch/unzip.bat"), 100);
  ASSERT_TRUE(inheritable->open());
  // Written before the start, since the script reads this number to know which descriptor to
  // probe.
  temp_.write("runner/fd", std::to_string(inheritable->number()));

  BatchLauncher batch(temp_.at("runner"));
  // The case differs from "Batch/unzip.bat" on disk, so the first report line shows whether the
  // lookup restored the real name.
  std::string suitePath = *toSuitePath(temp_.at("batch/UNZIP.BAT"));
  EXPECT_TRUE(batch.start(" \"" + suitePath + "\" "));
  auto report = waitForLines(temp_.at("runner/report"));
  inheritable.reset();
  // Seven values make six lines, as the two ids share one. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(report.size(), 6u);
  EXPECT_EQ(report[0], temp_.at("Batch/unzip.bat"));  // the name as it is on disk
  std::istringstream ids(report[1]);
  int pid = 0, session = 0;
  ids >> pid >> session;
  EXPECT_EQ(pid, session);  // a session of its own
  EXPECT_NE(session, test::sessionOfThisProcess());
  EXPECT_EQ(report[2], "/dev/null");
  EXPECT_EQ(report[3], "/dev/null");
  EXPECT_EQ(report[4], "/dev/null");
  // readlink prints nothing for a descriptor that is not open, which leaves the line empty.
  EXPECT_EQ(report[5], "");  // not inherited

  // Once it ends it is reaped: no zombie stays behind.
  std::string proc = "/proc/" + std::to_string(pid);
  // A zombie keeps its /proc entry, so the entry vanishing shows that the process was waited for,
  // not merely that it ended.
  for (int i = 0; i < 1000 && std::filesystem::exists(proc); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(std::filesystem::exists(proc));
}

TEST_F(LauncherTest, RefusesWhatItCannotStart) {
  BatchLauncher batch(temp_.at("runner"));
  EXPECT_FALSE(batch.start("Q:\\unzip.bat"));  // no such drive
  EXPECT_FALSE(batch.start(""));
  // This folder holds the batch file but no "tavo-batch", so the path is good and only the runner
  // is lacking.
  BatchLauncher noRunner(temp_.at("Batch"));
  EXPECT_FALSE(noRunner.start(*toSuitePath(temp_.at("Batch/unzip.bat"))));
  // The launcher was built while the runner could still be executed, so the refusal has to be
  // decided when start is called.
  std::filesystem::permissions(temp_.at("runner/tavo-batch"), std::filesystem::perms::owner_read);
  if (!test::runningAsAdministrator()) {  // root may run what it cannot execute by its mode bits
    EXPECT_FALSE(batch.start(*toSuitePath(temp_.at("Batch/unzip.bat"))));
  }
}

TEST_F(LauncherTest, FindsTheRunnerBesideTheProgram) {
  std::string beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavo-batch";
  if (!std::filesystem::exists(beside)) GTEST_SKIP() << "tavo-batch is not built beside the tests";
  BatchLauncher batch;
  EXPECT_TRUE(batch.start(*toSuitePath(temp_.at("Batch/unzip.bat"))));
}

TEST(LauncherInForceTest, CanBeReplacedAndPutBack) {
  struct Recording : Launcher {
    bool start(std::string_view commandLine) override {
      // Copies the text, because the view need not outlive the call.
      started.emplace_back(commandLine);
      return true;
    }
    std::vector<std::string> started;
  } recording;
  EXPECT_NE(dynamic_cast<BatchLauncher*>(&launcher()), nullptr);
  setLauncher(&recording);
  EXPECT_TRUE(launcher().start("C:\\unzip.bat"));
  EXPECT_EQ(recording.started, std::vector<std::string>{"C:\\unzip.bat"});
  // Null brings the default launcher back. It also has to happen before `recording`, a local, goes
  // out of scope while still in force.
  setLauncher(nullptr);
  EXPECT_NE(dynamic_cast<BatchLauncher*>(&launcher()), nullptr);
}

}  // namespace
}  // namespace tavo
