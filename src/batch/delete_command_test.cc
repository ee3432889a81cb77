/*
 * Runs deleteFiles on a folder of similar names and checks the log text together with what remains
 * on disk. The names differ in case, length and extension, so a pattern that takes too much or too
 * little changes the set left behind.
 */
#include "batch/delete_command.h"

#include <gtest/gtest.h>

#include <set>

#include "batch/batch_test_support.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

class DeleteFilesTest : public test::BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    for (const char* name :
         {"CUE.K01", "CUE.KEY", "CUE.k", "cue.k02", "CUE.K012", "CUE.dat", "CUEX.K01", "ART.K01"}) {
      write(std::string("DAT/") + name, name);
    }
    // Fits the "CUE.K*" patterns, so it must show up in the report and survive.
    makeFolder("DAT/CUE.Kdir");
  }
  // A set, because the listing comes in no fixed order.
  std::set<std::string> left() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(onC("DAT")))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(DeleteFilesTest, PatternsTakeTheFilesTheyMatchAndNeverAFolder) {
  // The rows share one folder and run in order, each starting from what the one before left.
  // "CUE.K0?" takes CUE.K01 and cue.k02 but not CUE.K012, since "?" stands for exactly one
  // character; the next row then finds CUE.KEY, CUE.k and CUE.K012, hence 3.
  struct {
    const char* pattern;
    const char* outcome;
    std::set<std::string> left;
  } cases[] = {
      {"C:\\DAT\\CUE.K0?",
       "borrados 2",
       {"CUE.KEY", "CUE.k", "CUE.K012", "CUE.dat", "CUEX.K01", "ART.K01", "CUE.Kdir"}},
      {"C:\\dat\\cue.k*",
       "borrados 3; carpetas, no se borran: CUE.Kdir",
       {"CUE.dat", "CUEX.K01", "ART.K01", "CUE.Kdir"}},
      {"C:\\DAT\\cuex.k01", "borrados 1", {"CUE.dat", "ART.K01", "CUE.Kdir"}},
      {"C:\\DAT\\*.K*", "borrados 1; carpetas, no se borran: CUE.Kdir", {"CUE.dat", "CUE.Kdir"}},
      {"C:\\DAT\\CUE.k*", "borrados 0; carpetas, no se borran: CUE.Kdir", {"CUE.dat", "CUE.Kdir"}},
      {"C:\\DAT\\CUE.Kdir",
       "borrados 0; carpetas, no se borran: CUE.Kdir",
       {"CUE.dat", "CUE.Kdir"}},
      {"C:\\DAT\\NADA.*", "borrados 0: ningún archivo coincide", {"CUE.dat", "CUE.Kdir"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deleteFiles(c.pattern, drives_), c.outcome) << c.pattern;
    EXPECT_EQ(left(), c.left) << c.pattern;
  }
}

TEST_F(DeleteFilesTest, LeavesReadOnlyFiles) {
  makeReadOnly("DAT/CUE.KEY");
  // Five files match; CUE.K01, CUE.k, cue.k02 and CUE.K012 go, and CUE.KEY stays for its mode.
  EXPECT_EQ(deleteFiles("C:\\DAT\\CUE.k*", drives_),
            "borrados 4; de solo lectura, no se borran: CUE.KEY; carpetas, no se borran: "
            "CUE.Kdir");
  EXPECT_TRUE(exists("DAT/CUE.KEY"));
}

TEST_F(DeleteFilesTest, AMissingFolderIsAnError) {
  EXPECT_EQ(deleteFiles("C:\\NADA\\CUE.k*", drives_), "error: no existe la carpeta C:\\NADA\\");
}

}  // namespace
}  // namespace tavo::batch
