/*
 * Checks the lookup order and the running of outside programs with small shell scripts in a
 * temporary tree. The default script writes down its working folder, whether it inherited a
 * descriptor, and its arguments, so a test can read back what the child really received. Other
 * scripts end in particular ways to exercise the texts of runProgram.
 */
#include "batch/outside_program.h"

#include <gtest/gtest.h>

#include <fstream>

#include "batch/batch_test_support.h"
#include "tests/support/system_faults.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

// A stand-in utility: notes its working folder, whether it inherited file 100, and each
// argument on a line of its own, in "<its name>.args" beside itself.
constexpr const char* kStandIn = R"(#!/bin/sh
out="$(dirname "$0")/$(basename "$0").args"
pwd > "$out"
if [ -e /proc/$$/fd/100 ]; then echo inherited >> "$out"; else echo alone >> "$out"; fi
for a in "$@"; do printf '%s\n' "$a" >> "$out"; done
exit ${EXIT_WITH:-3}
)";

class OutsideProgramTest : public test::BatchTest {
 protected:
  // Writes a script and gives its owner all permissions; without the execute bit findProgram would
  // pass it over.
  std::string standIn(const std::string& relative, const std::string& script = kStandIn) {
    temp_.write(relative, script);
    fs::permissions(temp_.at(relative), fs::perms::owner_all);
    return temp_.at(relative);
  }
  std::vector<std::string> lines(const std::string& relative) const {
    std::ifstream in(temp_.at(relative));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(OutsideProgramTest, LooksInTheLibraryFolderThenOnPathIgnoringCase) {
  std::string cfil = standIn("DLL/cfil");
  std::string pathCfil = standIn("bin1/CFIL");
  std::string csrt = standIn("bin2/CSrt");
  // Two decoys in the library folder, a file that is not executable and a folder, which the search
  // must not return.
  temp_.write("DLL/cscn", "not executable");
  temp_.makeFolder("DLL/ccvt");
  // bin0 is not created, so the search also has to get past a PATH folder that does not exist.
  std::string search = temp_.at("bin0") + ":" + temp_.at("bin1") + ":" + temp_.at("bin2");
  std::string library = temp_.at("DLL");

  EXPECT_EQ(findProgram("CFIL", library, search), cfil);
  // The same name now comes from PATH, which shows that the library copy won above by order and
  // not by spelling.
  EXPECT_EQ(findProgram("CFIL", "", search), pathCfil);
  EXPECT_EQ(findProgram("csrt", library, search), csrt);
  if (!tavo::test::runningAsAdministrator()) {  // root may run what it cannot execute by its mode
                                                // bits
    EXPECT_EQ(findProgram("CScn", library, search), std::nullopt);
  }
  EXPECT_EQ(findProgram("CCVT", library, search), std::nullopt);
  // An empty PATH means the working folder, so this relies on there being no such program where
  // the tests run.
  EXPECT_EQ(findProgram("CCVT", temp_.at("nada"), ""), std::nullopt);
}

TEST_F(OutsideProgramTest, PassesTheWordsExactlyAndWaitsForTheEnd) {
  standIn("DLL/cfil");
  std::string outcome;
  {
    // Open without close-on-exec: the utility must not get it.
    tavo::test::InheritableOpenFile inheritable(temp_.at("DLL/cfil"), 100);
    // If descriptor 100 were not open, "alone" in the notes would prove nothing.
    ASSERT_TRUE(inheritable.open());
    // A shell would expand "$HOME" and could expand "CUE.*" or eat the backslashes; the script
    // must get them as written.
    outcome = runProgram({"CFIL", "S=C:\\APP\\O_files.cla", "L=CUE", "I=C:\\DAT\\CUE.*", "O=$HOME"},
                         temp_.at("DLL"), "", drives_);
  }
  // 3 is the script's exit code when EXIT_WITH is not set in the environment.
  EXPECT_EQ(outcome, "terminó con código 3");
  // The notes can be read at once because runProgram returns after the script has ended.
  EXPECT_EQ(lines("DLL/cfil.args"), (std::vector<std::string>{fs::current_path().string(), "alone",
                                                              "S=C:\\APP\\O_files.cla", "L=CUE",
                                                              "I=C:\\DAT\\CUE.*", "O=$HOME"}));
}

TEST_F(OutsideProgramTest, SaysHowItEnded) {
  standIn("DLL/ok", "#!/bin/sh\nexit 0\n");
  standIn("DLL/killed", "#!/bin/sh\nkill -9 $$\n");
  // Executable but in no format the system can start, so the spawn itself fails. Just the
  // beginning of the message is compared, as the reason after it is the system's wording.
  standIn("DLL/broken", "no interpreter line\n");
  EXPECT_EQ(runProgram({"OK"}, temp_.at("DLL"), "", drives_), "terminó con código 0");
  EXPECT_EQ(runProgram({"killed"}, temp_.at("DLL"), "", drives_), "terminó por la señal 9");
  EXPECT_EQ(
      runProgram({"broken"}, temp_.at("DLL"), "", drives_).rfind("error: no se puede iniciar", 0),
      0u);
  EXPECT_EQ(runProgram({"CSrt", "I=x"}, temp_.at("DLL"), temp_.at("nada"), drives_),
            "error: no se encuentra el programa CSrt (ni en la carpeta de librerías ni en PATH)");
}

}  // namespace
}  // namespace tavo::batch
