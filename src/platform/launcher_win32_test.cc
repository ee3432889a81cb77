#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/launcher.h"
#include "platform/suite_path.h"
#include "tests/support/temp_folder.h"

namespace tavo {
namespace {

using namespace std::chrono_literals;

// The command interpreter runs the batch file, under a folder whose name holds a blank, and the
// launcher hears of its end without having waited for it.
TEST(LauncherWin32Test, TheCommandInterpreterRunsTheBatchFileAndItsEndIsTold) {
  test::TempFolder temp;
  temp.write("Mis lotes/copia.bat", "@echo off\r\necho hecho> \"%~dp0salida.txt\"\r\n");
  std::mutex mutex;
  std::condition_variable told;
  std::string ended;
  BatchLauncher batch;
  batch.whenEnded([&](const std::string& file) {
    std::lock_guard lock(mutex);
    ended = file;
    told.notify_all();
  });
  ASSERT_TRUE(batch.start("\"" + *toSuitePath(temp.at("Mis lotes/copia.bat")) + "\""));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(told.wait_for(lock, 60s, [&] { return !ended.empty(); }));
  EXPECT_EQ(ended, temp.at("Mis lotes/copia.bat"));
  EXPECT_EQ(temp.read("Mis lotes/salida.txt"), "hecho\r\n");
  EXPECT_FALSE(batch.start(""));  // no path: nothing is started
}

}  // namespace
}  // namespace tavo
