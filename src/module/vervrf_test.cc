/*
 * Calls the exported driver check from eight threads at once, then once more with the database
 * closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "module/exports.h"
#include "store/database.h"
#include "tests/support/suite_folder.h"
#include "tests/support/temp_folder.h"

namespace tavo::module {
namespace {

TEST(DriverCheck, AnswersFromManyThreadsAtOnce) {
  test::TempFolder folder;
  ASSERT_TRUE(test::openSampleDatabase(folder.at("suite.db")));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // The threads only count wrong rounds, 8 x 200 = 1600 in all, and the main thread asserts
        // once after the joins.
        if (O_VERVRF("CUE") != 1 || O_VERVRF("TER") != 0 || O_VERVRF("NADA") != 0) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  store::Database::close();
  EXPECT_EQ(O_VERVRF("CUE"), 0) << "a registry that cannot be read answers 0";
}

}  // namespace
}  // namespace tavo::module
