// The documented screenshot run (docs/screenshots.md): every window of the module and of the
// suite's stand-ins opens through real Qt windows, drawn offscreen, with the same transcript as
// without windows, a picture of each, and nothing cut or overlapping in any of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"

namespace tavo::rt::qt {
namespace {

std::string everyWindowScript() {
  std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/docs/every-window.script");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(EveryWindow, OpensPicturedWholeWithTheSameTranscriptAsWithoutWindows) {
  // The same command for both runs: a second backend is asked for by the command line alone.
  unsetenv("TAVO_TEST_BACKEND");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string script = everyWindowScript();
  ASSERT_FALSE(script.empty());
  test::TempFolder headlessFolder, qtFolder;
  test::HostRun headless = test::runHost(headlessFolder.path(), script);
  ASSERT_EQ(headless.exitCode, 0) << headless.errors;

  std::string pictures = qtFolder.at("capturas");
  test::HostRun qt =
      test::runHost(qtFolder.path(), script, {"--backend", "qt", "--screenshots", pictures});
  ASSERT_EQ(qt.exitCode, 0) << qt.errors;
  EXPECT_EQ(qt.transcript, headless.transcript);
  // Layout problems are said on standard error, one line each.
  EXPECT_EQ(qt.errors.find("tavo-host:"), std::string::npos) << qt.errors;

  std::size_t windows = qt.lines("open ").size() + qt.lines("message ").size();
  std::size_t saved = 0;
  for (const auto& file : std::filesystem::directory_iterator(pictures)) {
    if (file.path().extension() == ".png") ++saved;
  }
  EXPECT_EQ(saved, windows);
  EXPECT_GE(qt.lines("open ").size(), 18u);
}

}  // namespace
}  // namespace tavo::rt::qt
