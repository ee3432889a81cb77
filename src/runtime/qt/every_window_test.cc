// The documented screenshot run (docs/screenshots.md): every window of the module and of the
// suite's stand-ins opens through real Qt windows, drawn offscreen, with the same transcript as
// without windows, a picture of each, and nothing cut or overlapping in any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

// `transcript` with the suite path of `folder` (Z: is the root) written "CARPETA".
std::string withoutFolder(std::string transcript, const std::string& folder) {
  std::string suitePath = "Z:" + folder;
  std::replace(suitePath.begin(), suitePath.end(), '/', '\\');
  for (std::size_t at; (at = transcript.find(suitePath)) != std::string::npos;) {
    transcript.replace(at, suitePath.size(), "CARPETA");
  }
  return transcript;
}

TEST(EveryWindow, OpensPicturedWholeWithTheSameTranscriptAsWithoutWindows) {
  // The same command for both runs: a second backend is asked for by the command line alone.
  unsetenv("TAVO_TEST_BACKEND");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string script = everyWindowScript();
  ASSERT_FALSE(script.empty());
  test::TempFolder headlessFolder, qtFolder;
  test::HostRun headless = test::runHost(headlessFolder.path(), script);
  ASSERT_EQ(headless.exitCode, 0) << headless;

  std::string pictures = qtFolder.at("capturas");
  test::HostRun qt =
      test::runHost(qtFolder.path(), script, {"--backend", "qt", "--screenshots", pictures});
  ASSERT_EQ(qt.exitCode, 0) << qt;
  // The runs differ only in their folders (the help index names its own).
  EXPECT_EQ(withoutFolder(qt.transcript, qtFolder.path()),
            withoutFolder(headless.transcript, headlessFolder.path()));
  // Layout problems are said on standard error, one line each.
  EXPECT_EQ(qt.errors.find("tavo-host:"), std::string::npos) << qt.errors;

  // Every window has a picture at least (one more after a command that changed it), and so has
  // every message box and file dialog the script answered.
  std::multiset<std::string> pictured;
  for (const auto& file : std::filesystem::directory_iterator(pictures)) {
    std::string name = file.path().stem().string();  // "0003-Zul_Zul045"
    pictured.insert(name.substr(name.find('-') + 1));
  }
  auto safe = [](std::string name) {
    for (char& c : name) {
      if (c == ':') c = '_';
    }
    return name;
  };
  for (const std::string& line : qt.lines("open ")) {
    std::string procedure = line.substr(5, line.find(' ', 5) - 5);
    EXPECT_TRUE(pictured.contains(safe(procedure))) << procedure;
  }
  std::size_t messages = 0, fileDialogs = 0;
  for (const std::string& name : pictured) {
    if (name.ends_with("-mensaje")) ++messages;
    if (name.ends_with("-archivo")) ++fileDialogs;
  }
  EXPECT_EQ(messages, qt.lines("message ").size());
  EXPECT_EQ(fileDialogs, qt.lines("filedialog ").size());
  EXPECT_GE(fileDialogs, 1u);
  EXPECT_GE(qt.lines("open ").size(), 18u);
}

}  // namespace
}  // namespace tavo::rt::qt
