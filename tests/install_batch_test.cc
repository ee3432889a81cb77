// The application installation's "unzip.bat" run for real by the batch runner: archives made
// here are unpacked and a plain file copied into the folders the model names, with the log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_test_support.h"
#include "platform/fixed_text.h"
#include "tests/support/host_run.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// The lines of a CR LF text file.
std::vector<std::string> linesOf(const std::string& text) {
  // Text after the last CR LF is left out, so a line still being written to a log is not counted:
  // "a\r\nb" gives just "a".
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

TEST(ApplicationInstallationBatch, AcceptUnpacksAndCopiesTheArchivesIntoTheirFolders) {
  SuiteFolder suite({}, "batch");
  using batch::test::writeZip;
  // Two entries, one inside a folder, so the run must both report two files and make "ayuda" under
  // the target.
  writeZip(suite.onC("C:\\ZIP\\progs.zip"),
           {{"suite.txt", "Programa principal\r\n"}, {"ayuda/indice.txt", "Índice\r\n"}});
  writeZip(suite.onC("C:\\ZIP\\utiles.zip"), {{"utiles.txt", "Utilidades\r\n"}});
  writeZip(suite.onC("C:\\ZIP\\datos.zip"), {{"inicial.txt", "Datos iniciales\r\n"}});
  suite.writeOnC("C:\\ZIP\\leame.txt", "Léame\r\n");
  suite.makeFolder("c/APP/DLL");
  // The lines are deliberately not in name order; the commands come out as datos, leame, progs,
  // utiles. Only the DLL folder is made beforehand, so unpacking datos.zip also has to make
  // C:\APP\DAT.
  suite.writeOnC("C:\\m\\DzipMdl.mdl",
                 "progs.zip           \\         unzip\r\n"
                 "utiles.zip          dll       unzip\r\n"
                 "leame.txt           \\         copy\r\n"
                 "datos.zip           datos     unzip\r\n");

  HostRun run = suite.run(
      "start TAVO:INSTAPL\n"
      "type ?GLO:TIPOAPL Instalacion\n"
      "type ?GLO:MODELOTPWI C:\\m\\DzipMdl.mdl\n"
      "type ?GLO:PATHEMP C:\\ZIP\\\n"
      "type ?GLO:PATHCIA C:\\APP\\\n"
      "type ?LOC:PATHDLL C:\\APP\\DLL\\\n"
      "type ?LOC:PATHDATOS C:\\APP\\DAT\\\n"
      "accept Verificar\naccept Aceptar\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  ASSERT_TRUE(run.has("exec C:\\APP\\unzip.bat")) << run.transcript;

  // The runner goes on by itself once started: its log grows a line a command.
  std::vector<std::string> log;
  // The steady clock keeps the limit true even if the system time is changed during the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // The whole log is read again each time round, so `log` holds the latest complete lines and
    // stays empty while there is no file.
    if (suite.exists("c/APP/unzip.bat.log")) log = linesOf(suite.readOnC("C:\\APP\\unzip.bat.log"));
    // Four commands and the closing "fin" line make five.
    if (log.size() >= 5) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<std::string> commands = linesOf(suite.readOnC("C:\\APP\\unzip.bat"));
  // The sizes are asserted before the indexing below, which would otherwise read past the end of a
  // short log.
  ASSERT_EQ(commands.size(), 4u);
  ASSERT_EQ(log.size(), 5u) << "no complete log within the time allowed";
  // A log line is the command as it stands in the batch file, then " -> " and its outcome, so the
  // expected text is built from the command read back.
  EXPECT_EQ(log[0], commands[0] + " -> desempaquetado: 1 archivo en C:\\APP\\DAT\\");
  EXPECT_EQ(log[1], commands[1] + " -> copiado a C:\\APP\\leame.txt");
  EXPECT_EQ(log[2], commands[2] + " -> desempaquetado: 2 archivos en C:\\APP\\");
  EXPECT_EQ(log[3], commands[3] + " -> desempaquetado: 1 archivo en C:\\APP\\DLL\\");
  EXPECT_EQ(log[4], "fin: 4 hechas, 0 omitidas, 0 fallidas");

  EXPECT_EQ(suite.readOnC("C:\\APP\\suite.txt"), "Programa principal\r\n");
  EXPECT_EQ(suite.readOnC("C:\\APP\\ayuda\\indice.txt"), "Índice\r\n");
  EXPECT_EQ(suite.readOnC("C:\\APP\\DLL\\utiles.txt"), "Utilidades\r\n");
  EXPECT_EQ(suite.readOnC("C:\\APP\\DAT\\inicial.txt"), "Datos iniciales\r\n");
  // The plain file was written in the code page, where "é" is the single byte E9. The literal is
  // split because "\xE9a" would be read as one longer hexadecimal escape.
  EXPECT_EQ(suite.readOnC("C:\\APP\\leame.txt"),
            "L\xE9"
            "ame\r\n");
}

// The log of a batch file once it has `count` lines, or what it had when the time ran out.
std::vector<std::string> logOf(const TempFolder& folder, const std::string& log,
                               std::size_t count) {
  // On a timeout the short list is returned without a failure here, so callers must assert the
  // size before indexing.
  std::vector<std::string> lines;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (folder.exists(log)) lines = linesOf(folder.read(log));
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

TEST(ApplicationInstallationBatch, AWorkingFolderWithBlanksAndSpanishLettersInstallsByShortNames) {
  TempFolder root;
  const std::string here = root.path() + "/mi suite";
  // The test writes no model and no archives of its own; the four commands expected later rest on
  // what the host has with these settings.
  root.write("mi suite/tavo-host.ini",
             "[Suite]\r\nLauncher=batch\r\nPatience=120\r\nSampleFiles=1\r\n");
  root.makeFolder("mi suite/Librerías del Año");
  root.makeFolder("mi suite/Datos de Peña");
  // Drive Z: stands for the root of the real file system, so "/tmp/x/mi suite" is typed as
  // "Z:\tmp\x\mi suite".
  const std::string suiteHere = "Z:" + replaceAll(here, "/", "\\");
  // The folders are typed between quotes because they hold blanks.
  HostRun run = runHost(here,
                        "start TAVO:INSTAPL\n"
                        "type ?GLO:TIPOAPL Instalacion\n"
                        "type ?LOC:PATHDLL \"" +
                            suiteHere +
                            "\\Librerías del Año\\\"\n"
                            "type ?LOC:PATHDATOS \"" +
                            suiteHere +
                            "\\Datos de Peña\\\"\n"
                            "accept Verificar\nshow ?QBR\naccept Aceptar\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_TRUE(run.lines("message ").empty()) << run.transcript;

  std::vector<std::string> log = logOf(root, "mi suite/unzip.bat.log", 5);
  ASSERT_EQ(log.size(), 5u) << run.transcript;
  EXPECT_EQ(log[4], "fin: 4 hechas, 0 omitidas, 0 fallidas");
  for (const auto& line : log) {
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
    EXPECT_EQ(line.find("no se entiende"), std::string::npos) << line;
  }
  // Every operand one word of the code page: the blanks and "ñ" only in the files unpacked.
  for (const auto& line : linesOf(root.read("mi suite/unzip.bat"))) {
    EXPECT_EQ(line.find("mi suite"), std::string::npos) << line;
    EXPECT_EQ(line.find("Peña"), std::string::npos) << line;
    // The search text stops before the accented letter, so it matches whatever encoding the batch
    // file uses.
    EXPECT_EQ(line.find("Librer"), std::string::npos) << line;
    // A "?" is the usual substitute for a letter the code page lacks, and would make the path name
    // another file.
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
  }
  EXPECT_TRUE(root.exists("mi suite/suite.exe.txt"));
  EXPECT_TRUE(root.exists("mi suite/AYUDA/indice.txt"));  // into the help folder there
  EXPECT_TRUE(root.exists("mi suite/leame.txt"));
  EXPECT_TRUE(root.exists("mi suite/Librerías del Año/utiles.txt"));
  EXPECT_EQ(root.read("mi suite/Datos de Peña/inicial.txt"), "Datos iniciales\r\n");
}

}  // namespace
}  // namespace tavo::test
