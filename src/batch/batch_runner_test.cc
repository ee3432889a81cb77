/*
 * Runs whole batch files against a temporary drive C: and checks both the files left behind and
 * the exact log text. BatchRunnerTest calls runBatchFile in this process with a context built by
 * hand. HostSettingsTest moves into the temporary folder, so that settings come from a
 * tavo-host.ini there, and its last test goes through the launcher and a separate runner process.
 * Outside programs are played by a small shell script that records its arguments, which shows what
 * really reached them.
 */
#include "batch/batch_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "batch/batch_log.h"
#include "batch/batch_test_support.h"
#include "batch/runner_settings.h"
#include "platform/codepage.h"
#include "platform/launcher.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ZipEntry;

// A stand-in utility that notes its arguments, one a line, in "<its name>.args" beside itself.
constexpr const char* kStandIn = R"(#!/bin/sh
out="$(dirname "$0")/$(basename "$0").args"
: > "$out"
for a in "$@"; do printf '%s\n' "$a" >> "$out"; done
)";

// Splits only at the full CR LF pair, so a lone LF would stay inside a line and spoil the
// comparison. The closing pair adds no empty line, which keeps the size checks exact.
std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

class BatchRunnerTest : public test::BatchTest {
 protected:
  // The base SetUp has to come first, because it maps C: in the drives_ copied here. searchPath is
  // not set, so the PATH of the machine running the tests plays no part.
  void SetUp() override {
    BatchTest::SetUp();
    context_.drives = drives_;
    context_.libraryFolder = onC("DLL");
  }
  void standIn(const std::string& relative) {
    write(relative, kStandIn);
    // The script needs the execute permission to be started as a program.
    fs::permissions(onC(relative), fs::perms::owner_all);
  }
  // The batch file's lines in Windows-1252 with CR LF, as the module writes them.
  void writeBatch(const std::string& relative, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += utf8ToWindows1252(line) + "\r\n";
    write(relative, bytes);
  }
  // Converts back to UTF-8 so that expectations can be written as plain literals. It suits batches
  // made by writeBatch; a UTF-8 batch has a UTF-8 log and must be read directly.
  std::vector<std::string> logOf(const std::string& relative) {
    return crlfLines(windows1252ToUtf8(read(relative + ".log")));
  }
  RunnerContext context_;
};

// Mixes lines that work with lines that fail, to show that a failure does not stop those after it.
TEST_F(BatchRunnerTest, RunsTheApplicationInstallationBatch) {
  test::writeZip(onC("ZIP/progs.zip"), {{"PROGS.EXE", "programa", ZipEntry::Kind::kFile, 0755},
                                        {"AYUDA/indice.txt", "indice"}});
  test::writeZip(onC("ZIP/año.zip"), {{"enero.dat", "enero"}});
  // One entry climbs out of the target folder and the other does not, so refusing the first must
  // not lose the second.
  test::writeZip(onC("ZIP/malo.zip"), {{"../fuera.txt", "fuera"}, {"dentro.txt", "dentro"}});
  // Not a real archive: copy moves bytes without looking at them, while the unzip of roto.zip has
  // to notice.
  write("ZIP/datos.zip", "datos");
  write("ZIP/roto.zip", "no es un zip");
  makeFolder("APP/DAT");
  // Each name fills its 16-character field, so several blanks come before the target.
  writeBatch("APP/unzip.bat", {
                                  "Pkunzip -o C:\\ZIP\\año.zip          C:\\APP\\AÑO\\",
                                  "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y",
                                  "Pkunzip -o C:\\ZIP\\falta.zip        C:\\APP\\",
                                  "Pkunzip -o C:\\ZIP\\malo.zip         C:\\APP\\",
                                  "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\",
                                  "Pkunzip -o C:\\ZIP\\roto.zip         C:\\APP\\",
                              });
  ASSERT_TRUE(runBatchFile(onC("APP/unzip.bat"), context_));

  // Only APP/DAT was made beforehand, so unpacking had to create the AÑO folder itself.
  EXPECT_EQ(read("APP/AÑO/enero.dat"), "enero");
  EXPECT_EQ(read("APP/DAT/datos.zip"), "datos");
  EXPECT_EQ(read("APP/PROGS.EXE"), "programa");
  EXPECT_EQ(read("APP/AYUDA/indice.txt"), "indice");
  EXPECT_EQ(read("APP/dentro.txt"), "dentro");
  EXPECT_FALSE(exists("fuera.txt"));
  auto log = logOf("APP/unzip.bat");
  // Six commands and the summary.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0],
            "Pkunzip -o C:\\ZIP\\año.zip          C:\\APP\\AÑO\\ -> desempaquetado: 1 archivo en "
            "C:\\APP\\AÑO\\");
  // The target ends in a backslash and names a folder, so the copy keeps the source's file name
  // inside it.
  EXPECT_EQ(
      log[1],
      "copy C:\\ZIP\\datos.zip        C:\\APP\\DAT\\ /y -> copiado a C:\\APP\\DAT\\datos.zip");
  EXPECT_EQ(log[2],
            "Pkunzip -o C:\\ZIP\\falta.zip        C:\\APP\\ -> error: no existe el archivo "
            "C:\\ZIP\\falta.zip");
  EXPECT_EQ(log[3],
            "Pkunzip -o C:\\ZIP\\malo.zip         C:\\APP\\ -> desempaquetado: 1 archivo en "
            "C:\\APP\\; rechazada la entrada ../fuera.txt (sale de la carpeta)");
  EXPECT_EQ(log[4],
            "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\ -> desempaquetado: 2 archivos en "
            "C:\\APP\\");
  // The text in parentheses is libarchive's own message, so this expectation depends on the
  // library's wording.
  EXPECT_EQ(log[5],
            "Pkunzip -o C:\\ZIP\\roto.zip         C:\\APP\\ -> error: archivo dañado o que no es "
            "ZIP: C:\\ZIP\\roto.zip (Unrecognized archive format)");
  // Done are año, datos, malo and progs, the refused entry notwithstanding; failed are falta and
  // roto.
  EXPECT_EQ(log[6], "fin: 4 hechas, 0 omitidas, 2 fallidas");
}

TEST_F(BatchRunnerTest, RunsTheDataFileToolsBatch) {
  // Stored in lower case while the batch says CFIL, so the program must be found ignoring case.
  standIn("DLL/cfil");
  // The last three must all match "CUE.k*": case is ignored and the star may stand for nothing, as
  // in "CUE.k". CUE.dat must survive.
  for (const char* name : {"CUE.dat", "CUE.K01", "CUE.KEY", "CUE.k"}) {
    write(std::string("DAT/") + name, "x");
  }
  writeBatch("DLL/filcfil.bat",
             {
                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long lines split in two
                 "if exist C:\\DAT\\CUE.dat CFIL S=C:\\APP\\O_files.cla L=CUE I=C:\\DAT\\CUE.dat "
                 "O=C:\\DAT\\CUE.dat",
                 "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k*",
                 "if exist C:\\DAT\\ART.dat CFIL S=C:\\APP\\O_files.cla L=ART I=C:\\DAT\\ART.dat "
                 "O=C:\\DAT\\ART.dat",
                 "if exist C:\\DAT\\ART.dat Del C:\\DAT\\ART.k*",
                 "",
                 "if exist C:\\DAT\\cue.DAT CSrt I=C:\\DAT\\CUE.dat O=C:\\DAT\\CUE.dat",
                 "echo off > nada",
                 "copy C:\\DAT\\CUE.dat C:\\DAT\\copia.dat",
             });
  ASSERT_TRUE(runBatchFile(onC("DLL/filcfil.bat"), context_));

  // The script writes one argument a line, so this shows that the words arrived separately and
  // that suite paths were passed on unconverted.
  std::ifstream args(onC("DLL/cfil.args"));
  std::vector<std::string> words;
  for (std::string word; std::getline(args, word);) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"S=C:\\APP\\O_files.cla", "L=CUE",
                                             "I=C:\\DAT\\CUE.dat", "O=C:\\DAT\\CUE.dat"}));
  EXPECT_TRUE(exists("DAT/CUE.dat"));
  EXPECT_FALSE(exists("DAT/CUE.K01"));
  auto log = logOf("DLL/filcfil.bat");
  // Eight lines were written, but the blank one leaves no entry; seven outcomes and the summary
  // remain.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].substr(log[0].find(" -> ")), " -> terminó con código 0");
  EXPECT_EQ(log[1], "if exist C:\\DAT\\CUE.dat Del C:\\DAT\\CUE.k* -> borrados 3");
  EXPECT_EQ(log[2].substr(log[2].find(" -> ")), " -> no existe: se omite");
  // ART.dat is missing, so each line that asks for it is skipped on its own; a skipped line has no
  // effect on the next.
  EXPECT_EQ(log[3], "if exist C:\\DAT\\ART.dat Del C:\\DAT\\ART.k* -> no existe: se omite");
  // The condition was written cue.DAT and still held for CUE.dat, otherwise this line would read
  // as skipped.
  EXPECT_EQ(log[4].substr(log[4].find(" -> ")),
            " -> error: no se encuentra el programa CSrt (ni en la carpeta de librerías ni en "
            "PATH)");
  // No shell reads the line: "echo" is looked for as a program of the suite.
  EXPECT_EQ(log[5].substr(log[5].find(" -> ")),
            " -> error: no se encuentra el programa echo (ni en la carpeta de librerías ni en "
            "PATH)");
  // The ">" is an ordinary argument here, so no output file may appear.
  EXPECT_FALSE(exists("DLL/nada"));
  EXPECT_EQ(log[6],
            "copy C:\\DAT\\CUE.dat C:\\DAT\\copia.dat -> no se entiende: se omite (se espera copy "
            "ORIGEN DESTINO /y)");
  EXPECT_FALSE(exists("DAT/copia.dat"));
  // The summary counts a line the runner did not understand as skipped, a missing program as
  // failed.
  EXPECT_EQ(log[7], "fin: 2 hechas, 3 omitidas, 2 fallidas");
}

TEST_F(BatchRunnerTest, TheLogFollowsTheBatchFileAndIsRewrittenEachRun) {
  // A UTF-8 mark and a bare LF, unlike what writeBatch makes. The escape \xBF ends at the "i"; a
  // letter from a to f there would be taken as another hex digit.
  write("APP/x.bat", "\xEF\xBB\xBFif exist C:\\AÑO\\ Del C:\\AÑO\\*\n");
  // Longer than the new log, so any bytes left from the older run would show at the end.
  write("APP/x.bat.log", "an older run, much longer than this one will be\r\n\r\n\r\n");
  ASSERT_TRUE(runBatchFile(onC("APP/x.bat"), context_));
  // The log has CR LF although the batch had LF, carries no mark, and uses the singular "omitida"
  // for a count of one.
  EXPECT_EQ(read("APP/x.bat.log"),
            "if exist C:\\AÑO\\ Del C:\\AÑO\\* -> no existe: se omite\r\n"
            "fin: 0 hechas, 1 omitida, 0 fallidas\r\n");
}

// The folder exists but the batch file does not, so there is a place for the log. It holds just
// the error, with the native path and no summary.
TEST_F(BatchRunnerTest, ABatchFileThatCannotBeReadIsTheOnlyFailure) {
  makeFolder("APP");
  EXPECT_FALSE(runBatchFile(onC("APP/falta.bat"), context_));
  EXPECT_EQ(read("APP/falta.bat.log"), "error: no se puede leer " + onC("APP/falta.bat") + "\r\n");
}

// The runner takes the host's settings from the working folder it is started in.
class HostSettingsTest : public BatchRunnerTest {
 protected:
  void SetUp() override {
    BatchRunnerTest::SetUp();
    previous_ = fs::current_path();
    // The working folder belongs to the whole process, so the old one is noted first and put back
    // in TearDown, before temp_ is destroyed.
    fs::current_path(temp_.path());
  }
  void TearDown() override {
    fs::current_path(previous_);
    BatchRunnerTest::TearDown();
  }
  fs::path previous_;
};

TEST_F(HostSettingsTest, TakesTheDrivesAndTheLibraryFolder) {
  // The drive keys vary on purpose: lower case, blanks around the equals sign, and a name of two
  // letters that must be ignored.
  temp_.write("tavo-host.ini", "[Suite]\r\nDatabase=suite.db\r\n[Drives]\r\nc=" + temp_.at("c") +
                                   "\r\nD = " + temp_.at("d") +
                                   "\r\nXY=/nada\r\n[Values]\r\nGLO:PATHDLL=C:\\DLL\\\r\n");
  RunnerSettings settings = readRunnerSettings("tavo-host.ini");
  EXPECT_EQ(settings.libraryFolder, "C:\\DLL\\");
  EXPECT_EQ(settings.drives.folderOf('C'), temp_.at("c"));
  EXPECT_EQ(settings.drives.folderOf('D'), temp_.at("d"));
  EXPECT_EQ(settings.drives.folderOf('Z'), "/");
  // C and D from the file plus Z, which is there without being listed; XY adds nothing.
  EXPECT_EQ(settings.drives.drives().size(), 3u);
}

TEST_F(HostSettingsTest, WithoutThemZIsTheRootAndTheLibraryFolderIsDll) {
  RunnerSettings settings = readRunnerSettings("tavo-host.ini");
  // No settings file exists yet, so the library folder is DLL under the working folder, written as
  // a suite path.
  EXPECT_EQ(settings.libraryFolder, toSuitePath(temp_.path())->append("\\DLL\\"));
  EXPECT_EQ(settings.drives.drives().size(), 1u);
  temp_.write("tavo-host.ini", "[Drives]\r\nZ=" + temp_.path() + "\r\n");
  // With Z: mapped to the working folder itself, the same default shortens to Z:\DLL\.
  EXPECT_EQ(readRunnerSettings("tavo-host.ini").libraryFolder, "Z:\\DLL\\");
}

TEST_F(HostSettingsTest, TheLauncherStartsTheRunnerDetachedAndTheLogAppears) {
  temp_.write("tavo-host.ini",
              "[Drives]\r\nC=" + temp_.at("c") + "\r\n[Values]\r\nGLO:PATHDLL=C:\\DLL\\\r\n");
  test::writeZip(onC("ZIP/progs.zip"), {{"PROGS.EXE", "programa"}});
  standIn("DLL/CScn");
  // The second line depends on the first: progs.exe exists only once the archive is unpacked, so
  // the order of execution is tested too.
  writeBatch("APP/unzip.bat", {"Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\",
                               "if exist C:\\APP\\progs.exe cscn I=C:\\APP\\PROGS.EXE"});
  BatchLauncher launcher(TAVO_BIN_DIR);
  // Shared because the callback holds a copy of the pointer, and a promise itself cannot be
  // copied.
  auto ended = std::make_shared<std::promise<std::string>>();
  // Set before start, so that even a very short run cannot end unnoticed.
  launcher.whenEnded([ended](const std::string& file) { ended->set_value(file); });
  // The launcher is the host's: it resolves the batch file with the host's table in force.
  DriveTable saved = driveTable();
  setDriveTable(drives_);
  bool started = launcher.start("C:\\APP\\UNZIP.BAT");
  // Restored before the assertion, which would leave the test on failure with the table still
  // changed.
  setDriveTable(saved);
  ASSERT_TRUE(started);

  // Once the runner has ended, its log is whole, summary included.
  auto told = ended->get_future();
  // The time limit turns a runner that never reports into a failure; get() alone would wait for
  // ever.
  ASSERT_EQ(told.wait_for(20s), std::future_status::ready);
  // The batch was started as UNZIP.BAT, yet the name reported is the one on disk.
  EXPECT_EQ(fs::path(told.get()), fs::path(onC("APP/unzip.bat")));
  std::vector<std::string> log = logOf("APP/unzip.bat");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0],
            "Pkunzip -o C:\\ZIP\\progs.zip        C:\\APP\\ -> desempaquetado: 1 archivo en "
            "C:\\APP\\");
  EXPECT_EQ(log[1],
            "if exist C:\\APP\\progs.exe cscn I=C:\\APP\\PROGS.EXE -> terminó con código 0");
  EXPECT_EQ(log[2], "fin: 2 hechas, 0 omitidas, 0 fallidas");
  EXPECT_EQ(read("APP/PROGS.EXE"), "programa");
  // The script names its notes after the file it was started as, so CScn.args shows that "cscn"
  // was resolved to the name on disk.
  EXPECT_EQ(read("DLL/CScn.args"), "I=C:\\APP\\PROGS.EXE\n");
}

}  // namespace
}  // namespace tavo::batch
