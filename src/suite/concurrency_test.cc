// Two windows on two threads reading and writing the suite database and the shared values at
// once, driven from a third thread as a user would drive them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/threads.h"
#include "runtime/runtime.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/shared_values.h"
#include "suite/window_manager.h"
#include "tests/support/temp_folder.h"

namespace tavo::suite {
namespace {

const rt::WindowDef& writerWindow() {
  static const rt::WindowDef def = {
      "test$writer",
      "Escritor",
      100,
      60,
      "",
      {rt::text("GLO:OUPUT", 60), rt::progress("GLO:TREG"), rt::button("?Write", "Escribir"),
       rt::button("?Close", "Salir")}};
  return def;
}

// Each press of "Escribir" adds a registry record of its company, counts the company's records
// and leaves the count in the shared values, which both windows show.
class Writer : public WindowManager {
 public:
  Writer(rt::Window& window, std::string company)
      : WindowManager(window), company_(std::move(company)) {
    window.bind("GLO:OUPUT", values().gloOuput);
    window.bind("GLO:TREG", values().gloTreg);
  }
  int init() override {
    window_.open();
    setCancelControl(window_.control("?Close").index());
    return kLevelBenign;
  }
  int takeAccepted(const rt::Event& event) override {
    if (int r = WindowManager::takeAccepted(event); r != kLevelBenign) return r;
    store::ArhRecord r{company_, "SUITE", "F" + std::to_string(written_++), "C:\\X\\"};
    arh_.add(r);
    int count = 0;
    store::ArhRecord from{company_, "SUITE", "", ""};
    arh_.set(from);
    for (store::ArhRecord row; arh_.next(row) && row.compania == company_;) ++count;
    values().gloTreg.set(count);
    values().gloOuput.set(company_ + " " + std::to_string(count));
    window_.display();
    return kLevelBenign;
  }

 private:
  std::string company_;
  int written_ = 0;
  store::File<store::ArhRecord> arh_;
};

TEST(Concurrency, TwoWindowsWriteTheDatabaseAndTheSharedValuesAtOnce) {
  test::TempFolder folder;
  ASSERT_EQ(store::Database::open(folder.at("suite.db")), store::Database::OpenResult::kCreated);
  constexpr int kPresses = 150;
  for (const char* company : {"01", "02"}) {
    startThread(
        [company] {
          rt::Window window(writerWindow(), std::string("Test:Writer") + company);
          Writer writer(window, company);
          runWindow(writer);
        },
        0, company);
  }
  std::vector<std::shared_ptr<rt::WindowCore>> windows;
  for (int i = 0; i < 2000 && windows.size() < 2; ++i) {
    windows = rt::Runtime::openWindows();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(windows.size(), 2u);
  for (int i = 0; i < kPresses; ++i) {
    for (auto& w : windows) w->userAccept(*w->find("Escribir"));
    // What the windows show may be read at any moment.
    for (auto& w : windows) w->control(*w->find("?GLO:OUPUT"));
  }
  for (auto& w : windows) w->userAccept(*w->find("Salir"));
  waitForStartedThreads();

  store::File<store::ArhRecord> arh;
  EXPECT_EQ(arh.records(), 2 * kPresses);
  EXPECT_EQ(values().gloTreg.get(), kPresses);
  std::string last = values().gloOuput.get();
  EXPECT_TRUE(last == "01 150" || last == "02 150") << last;
  store::Database::close();
}

}  // namespace
}  // namespace tavo::suite
