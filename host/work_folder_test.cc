// The host's working folder and where it finds the module: from a shell, from the desktop menu,
// from a tavo-host.ini elsewhere; in a build folder and in an installation.
#include "host/work_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "host/host_app.h"
#include "host/install_layout.h"
#include "tests/support/temp_folder.h"

namespace tavo::host {
namespace {

namespace fs = std::filesystem;

TEST(HostOptions, TheWorkingFolderIsChosenOnce) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<WorkFolderChoice> choice;  // none: the line is refused
  };
  const Case cases[] = {
      {{}, WorkFolderChoice::kCurrent},
      {{"--data-folder"}, WorkFolderChoice::kUserData},
      {{"--settings", "/srv/suite/tavo-host.ini", "--script", "-"}, WorkFolderChoice::kSettings},
      {{"--settings"}, std::nullopt},
      {{"--data-folder", "--settings", "tavo-host.ini"}, std::nullopt},
      {{"--data-folder", "--data-folder"}, std::nullopt},
  };
  for (const auto& c : cases) {
    HostOptions options;
    std::string error;
    bool parsed = parseHostOptions(c.arguments, options, error);
    ASSERT_EQ(parsed, c.choice.has_value()) << c.arguments.size() << " " << error;
    if (parsed) {
      EXPECT_EQ(options.workFolder, *c.choice);
    }
  }
}

// Keeps the process's working folder and environment as the test found them.
class WorkFolder : public ::testing::Test {
 protected:
  void SetUp() override { started_ = fs::current_path(); }
  void TearDown() override {
    fs::current_path(started_);
    unsetenv("XDG_DATA_HOME");
  }
  test::TempFolder temp_;
  fs::path started_;
};

TEST_F(WorkFolder, TheUsersDataFolderIsMadeOnFirstStart) {
  setenv("XDG_DATA_HOME", temp_.at("data").c_str(), 1);
  std::string error;
  ASSERT_TRUE(enterWorkFolder(WorkFolderChoice::kUserData, "", error)) << error;
  EXPECT_EQ(fs::current_path(), fs::path(temp_.at("data/tavo")));

  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask: the home's folder serves.
  setenv("XDG_DATA_HOME", "relativo", 1);
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", temp_.path().c_str(), 1);
  EXPECT_EQ(userDataFolder(), temp_.at(".local/share/tavo"));
  setenv("HOME", home.c_str(), 1);
}

TEST_F(WorkFolder, ASettingsFileElsewhereMovesTheHostToItsFolder) {
  temp_.write("suite/tavo-host.ini", "[Suite]\n");
  temp_.write("suite/otro.ini", "[Suite]\n");
  std::string error;
  ASSERT_TRUE(enterWorkFolder(WorkFolderChoice::kSettings, temp_.at("suite/tavo-host.ini"), error))
      << error;
  EXPECT_EQ(fs::current_path(), fs::path(temp_.at("suite")));

  fs::current_path(started_);
  EXPECT_FALSE(enterWorkFolder(WorkFolderChoice::kSettings, temp_.at("suite/otro.ini"), error));
  EXPECT_NE(error.find("tavo-host.ini"), std::string::npos) << error;
  EXPECT_FALSE(
      enterWorkFolder(WorkFolderChoice::kSettings, temp_.at("falta/tavo-host.ini"), error));
  EXPECT_NE(error.find("no existe"), std::string::npos) << error;
  EXPECT_EQ(fs::current_path(), started_);
}

TEST(ModulePath, BesideTheHostOrInTheInstallationsPrivateFolder) {
  test::TempFolder temp;
  temp.makeFolder("bin");
  std::string bin = temp.at("bin");
  // Neither: the path beside the host, for the message.
  EXPECT_EQ(modulePath("libtavo.so", bin), bin + "/libtavo.so");

  fs::path installed = fs::path(bin) / TAVO_PRIVATE_LIBRARY_FOLDER / "libtavo.so";
  fs::create_directories(installed.parent_path());
  temp.write(fs::relative(installed, temp.path()).string(), "");
  EXPECT_EQ(modulePath("libtavo.so", bin), installed.lexically_normal().string());

  temp.write("bin/libtavo.so", "");
  EXPECT_EQ(modulePath("libtavo.so", bin), bin + "/libtavo.so");
  EXPECT_EQ(modulePath("/opt/otro/libtavo.so", bin), "/opt/otro/libtavo.so");
}

}  // namespace
}  // namespace tavo::host
