// The installation INI editor end to end, on real files: what it lists, what each action leaves
// in the file, and that the file is whole whatever happens while it is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/suite_folder.h"

// Edits real INI files through the editor's list and form and compares the bytes on disk
// afterwards. A test writes its file, runs a script that loads it into the list, changes rows and
// saves or leaves, then reads the file back. Comments never show as rows, so row numbers skip
// them, and a save has to return them to their places. The fixture's run serves the scripts that
// must succeed. The kill test starts the host itself with startHost, because killDuringWrite needs
// its process id to stop it in the middle of a save.
extern char** environ;

namespace tavo::test {
namespace {

// The file the editor loads by itself when the script chooses none.
constexpr const char* kIni = "C:\\APLIC\\Zul.Ini";  // beside the company folder C:\APLIC\EMP01

// Lines ended CR LF, in the suite's code page.
std::string file(const std::vector<std::string>& lines) {
  // Takes UTF-8 lines and converts the joined text at the end. The last line gets its CR LF too,
  // so tests about a missing final line end write their bytes by hand.
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return utf8ToWindows1252(text);
}

// Gives each test its own folder, in which c/APLIC is what the suite sees as C:\APLIC.
class IniEditor : public ::testing::Test {
 protected:
  IniEditor() : suite({"GLO:PATH=C:\\APLIC\\EMP01\\", "GLO:PATHDLL=C:\\DLL\\"}) {
    suite.makeFolder("c/APLIC");
  }

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value; after a failed
  // run the test therefore goes on and reports its own checks too.
  HostRun run(const std::string& script) {
    HostRun r = suite.run(script);
    EXPECT_EQ(r.exitCode, 0) << r.errors << r.transcript;
    return r;
  }
  // Writes and reads the same file under its two names: c/APLIC/Zul.Ini in the folder and
  // C:\APLIC\Zul.Ini in the suite.
  void ini(const std::string& bytes) { suite.write("c/APLIC/Zul.Ini", bytes); }
  std::string ini() const { return suite.readOnC(kIni); }

  SuiteFolder suite;
};

// 5 + 295 = 300 characters, longer than the 255 the form's entry holds.
const std::string kLine300 = "Ruta=" + std::string(295, 'x');
// Without its comments this lists as row 1 [A], row 2 k=1 and row 3 j=2; the row numbers in the
// scripts count that way.
const std::vector<std::string> kEdited = {"!head", "[A]", "!about k", "k=1", "j=2", "!tail"};

TEST_F(IniEditor, FilesComeBackByteForByteWithTheirCommentsEmptyAndLongLines) {
  const std::vector<std::string> files[] = {
      {"[MODELOS]", "!comment", "Ofiles=C:\\APP\\O_files.cla"},
      {"!head", "[A]", "", "k=1", "", "!tail"},
      {"[A]", kLine300, "!" + std::string(299, 'c')},
      {"!una", "[SECCIÓN]", "año=2026", "!dos"},
  };
  std::string script;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    std::string name = "C:\\T\\" + std::to_string(i) + ".ini";
    suite.write("c/T/" + std::to_string(i) + ".ini", file(files[i]));
    // The chosen name answers the file dialog that ?LookupFile opens. Nothing is edited before the
    // save, so any difference comes from loading and writing alone.
    script += "start TAVO:BRWINI\nchoose " + name +
              "\naccept ?LookupFile\nshow ?GLO:QTX\naccept \"Aceptar Cambios\"\nwait\n";
  }
  HostRun r = run(script);
  for (std::size_t i = 0; i < std::size(files); ++i) {
    EXPECT_EQ(suite.readOnC("C:\\T\\" + std::to_string(i) + ".ini"), file(files[i])) << i;
  }
  // Comments are not listed; the empty lines and the long line are, whole.
  EXPECT_EQ(r.lines("row "),
            (std::vector<std::string>{
                "row 1 \"[MODELOS]\"", "row 2 \"Ofiles=C:\\APP\\O_files.cla\"", "row 1 \"[A]\"",
                "row 2 \"\"", "row 3 \"k=1\"", "row 4 \"\"", "row 1 \"[A]\"",
                "row 2 \"" + kLine300 + "\"", "row 1 \"[SECCIÓN]\"", "row 2 \"año=2026\""}));
}

TEST_F(IniEditor, UntouchedLinesComeBackInTheirOwnBytes) {
  // Every byte value in lines nobody edits (the line feed only as the end of a line), trailing
  // blanks, and the five bytes Windows-1252 leaves undefined.
  std::string every = "[TODOS]\r\nblancos=1   \r\n";
  for (int b = 0; b < 256; ++b) {
    // Only the line feed is left out. A carriage return inside a line is kept, as in k13, and must
    // not be taken for a line end.
    if (b == '\n') continue;
    // The one-character string is built with its length so that byte 0 is not lost.
    every += "k" + std::to_string(b) + "=" + std::string(1, static_cast<char>(b)) + "x\r\n";
  }
  const std::string closing = "!\x81\x8D\x8F\x90\x9D\r\n";  // a comment after the last line
  // Mostly UTF-8, so taken as UTF-8, with one stray Windows-1252 letter past the first 64 KiB.
  std::string mixed = "[A]\r\na\xC3\xB1o=2026\r\n";
  while (mixed.size() < (70u << 10)) mixed += "relleno=" + std::string(60, 'r') + "\r\n";
  // \xC1 never occurs in valid UTF-8. The filler before it runs to at least 70 x 1024 = 71680
  // bytes, beyond 65536, so the start of the file gives no hint of this letter.
  mixed += "nombre=\xC1lvaro\r\n";
  // The new line goes after the last listed line but before the comment that closes the file.
  const std::pair<std::string, std::string> cases[] = {
      {every + closing, every + "nuevo=1\r\n" + closing},
      {mixed, mixed + "nuevo=1\r\n"},
  };
  for (const auto& [bytes, expected] : cases) {
    ini(bytes);
    run("start TAVO:BRWINI\naccept Insertar\ntype ?QTX:LINE nuevo=1\naccept Aceptar\n"
        "accept \"Aceptar Cambios\"\nwait\n");
    std::string back = ini();
    EXPECT_EQ(back.size(), expected.size());
    std::size_t first = 0;
    // Finds where the two texts part, because a printed difference of this size is hard to read.
    while (first < back.size() && first < expected.size() && back[first] == expected[first]) {
      ++first;
    }
    EXPECT_EQ(back, expected) << "first difference at byte " << first;
  }
}

TEST_F(IniEditor, AFileInUtf8IsWrittenBackInUtf8) {
  // Characters the suite's code page lacks, and the byte-order mark, survive a save.
  const std::string bytes =
      "\xEF\xBB\xBF[MODELOS]\r\n!\xE2\x9C\x93 revisado\r\nNombre=\xCE\xA9mega\r\n";
  suite.write("c/T/u.ini", bytes);
  // Saves without any edit. The check mark and the omega have no place in Windows-1252, so passing
  // the text through that code page would lose them.
  run("start TAVO:BRWINI\nchoose C:\\T\\u.ini\naccept ?LookupFile\naccept \"Aceptar Cambios\"\n"
      "wait\n");
  EXPECT_EQ(suite.readOnC("C:\\T\\u.ini"), bytes);
}

TEST_F(IniEditor, AFileInUtf16IsShownAndWrittenBackInUtf16) {
  // U+010A and U+0D0A hold the byte of a line feed; an unpaired surrogate shows as U+FFFD and
  // still goes back as it was.
  const std::string unpaired = utf8ToUtf16Le("roto=") + std::string("\x00\xD8", 2);
  // In little-endian order Ċ is 0A 01 and ഊ is 0A 0D, so splitting the file at single 0A bytes
  // would cut both characters apart.
  const std::string lines = utf8ToUtf16Le("[SECCIÓN]\r\n!✓ revisado\r\nNombre=Ωmega  \r\nĊ=ഊ\r\n") +
                            unpaired + utf8ToUtf16Le("\r\n");
  const std::string bytes = "\xFF\xFE" + lines;
  suite.write("c/T/u.ini", bytes);
  HostRun r =
      run("start TAVO:BRWINI\nchoose C:\\T\\u.ini\naccept ?LookupFile\nshow ?GLO:QTX\n"
          "accept Insertar\ntype ?QTX:LINE nuevo=Ω\naccept Aceptar\naccept \"Aceptar "
          "Cambios\"\nwait\n");
  // The blanks after Ωmega are not shown in the row, but the file must still hold them after the
  // save.
  EXPECT_EQ(r.lines("row "),
            (std::vector<std::string>{"row 1 \"[SECCIÓN]\"", "row 2 \"Nombre=Ωmega\"",
                                      "row 3 \"Ċ=ഊ\"", "row 4 \"roto=\uFFFD\""}));
  // The old bytes come back unchanged, and the new line is added in the file's own encoding with
  // the same CR LF.
  EXPECT_EQ(suite.readOnC("C:\\T\\u.ini"), bytes + utf8ToUtf16Le("nuevo=Ω\r\n"));
}

TEST_F(IniEditor, EachActionLeavesTheCommentsAtTheirPlaces) {
  // A script to run between opening the editor and saving, with the lines the file must then hold.
  struct Case {
    const char* what;
    std::string script;  // after the editor opened on the file
    std::vector<std::string> expected;
  };
  // 6 + 244 = 250 characters, just within the entry's 255, so nothing may be cut.
  const std::string line250 = "Largo=" + std::string(244, 'y');
  const Case cases[] = {
      {"an insert appends at the end, whatever row is selected",
       "select ?GLO:QTX 1\naccept Insertar\ntype ?QTX:LINE new=1\naccept Aceptar\n",
       {"!head", "[A]", "!about k", "k=1", "j=2", "new=1", "!tail"}},
      {"a change replaces the selected line, typed lines up to the entry's width whole",
       "select ?GLO:QTX 2\naccept Cambiar\ntype ?QTX:LINE " + line250 + "\naccept Aceptar\n",
       {"!head", "[A]", "!about k", line250, "j=2", "!tail"}},
      {"a delete hands the line's comments to the next line",
       "select ?GLO:QTX 2\nanswer OK\naccept Borrar\n",
       {"!head", "[A]", "!about k", "j=2", "!tail"}},
      {"a delete answered No changes nothing", "select ?GLO:QTX 2\nanswer No\naccept Borrar\n",
       kEdited},
      {"a cancelled form changes nothing",
       "select ?GLO:QTX 3\naccept Cambiar\ntype ?QTX:LINE otra=1\naccept Cancelar\n", kEdited},
      {"with no row selected, Cambiar and Borrar do nothing", "accept Cambiar\naccept Borrar\n",
       kEdited},
  };
  for (const auto& c : cases) {
    // Each case starts from the same file; otherwise the save of one would be the input of the
    // next.
    ini(file(kEdited));
    HostRun r = run("start TAVO:BRWINI\n" + c.script + "accept \"Aceptar Cambios\"\nwait\n");
    EXPECT_EQ(ini(), file(c.expected)) << c.what << "\n" << r.transcript;
  }
}

TEST_F(IniEditor, TheFormStartsFromTheBufferAndAsksBeforeDeleting) {
  ini(file(kEdited));
  // The insert form is opened and cancelled only to show what it starts with. The delete of row 2
  // then raises the question, and No keeps the row.
  HostRun r =
      run("start TAVO:BRWINI\naccept Insertar\nshow ?QTX:LINE\naccept Cancelar\n"
          "select ?GLO:QTX 2\nanswer No\naccept Borrar\nshow ?GLO:QTX\naccept Salir\nwait\n");
  // The buffer holds the line loaded last.
  EXPECT_TRUE(r.has("control ?QTX:LINE value \"j=2\" visible 1 enabled 1")) << r.transcript;
  EXPECT_TRUE(
      r.has("message \"Borra Registir - Continua?\" caption \"k=1\" icon exclamation "
            "buttons OK,No -> No"))
      << r.transcript;
  // The form opens twice: once for the insert and once for the delete, whose question comes from
  // there.
  EXPECT_EQ(r.lines("open "),
            (std::vector<std::string>{"open Tavo:BrwINI \"Ini de Instalacion\"",
                                      "open Tavo:FrmINI \"Cambiar Ini de Instalacion \"",
                                      "open Tavo:FrmINI \"Cambiar Ini de Instalacion \""}));
  EXPECT_EQ(r.lines("row "),
            (std::vector<std::string>{"row 1 \"[A]\"", "row 2 \"k=1\"", "row 3 \"j=2\""}));
}

TEST_F(IniEditor, ALongLineLeftAsShownInTheFormComesBackWhole) {
  ini(file({"[A]", kLine300}));
  // Accepts the form untouched. The entry cannot hold all 300 characters, so writing back what it
  // shows would cut the line.
  run("start TAVO:BRWINI\nselect ?GLO:QTX 2\naccept Cambiar\naccept Aceptar\n"
      "accept \"Aceptar Cambios\"\nwait\n");
  EXPECT_EQ(ini(), file({"[A]", kLine300}));
  // Typed over, the line is what the entry holds.
  const std::string typed = "Ruta=" + std::string(295, 'z');
  run("start TAVO:BRWINI\nselect ?GLO:QTX 2\naccept Cambiar\ntype ?QTX:LINE " + typed +
      "\naccept Aceptar\naccept \"Aceptar Cambios\"\nwait\n");
  // The entry keeps the first 255 characters: "Ruta=" and 250 of the 295 letters.
  EXPECT_EQ(ini(), file({"[A]", typed.substr(0, 255)}));
}

TEST_F(IniEditor, SalirLeavesTheFileAsItWas) {
  // Line ends, trailing blanks and a last line without an end, as no save would leave them.
  const std::string bytes = "[A]  \nk=1\r\n!c\nj=2";
  ini(bytes);
  // Both a delete and an insert are pending in the list when Salir drops them.
  run("start TAVO:BRWINI\nselect ?GLO:QTX 1\nanswer OK\naccept Borrar\naccept Insertar\n"
      "type ?QTX:LINE x=1\naccept Aceptar\naccept Salir\nwait\n");
  EXPECT_EQ(ini(), bytes);
}

TEST_F(IniEditor, ALinkIsWrittenThroughAndWhatCannotBeReplacedIsSaidWithTheWindowOpen) {
  suite.write("c/COMUN/instalacion.ini", file({"[A]", "k=1"}));
  // The target is relative to the link's own folder c/APLIC, hence the step up before COMUN.
  std::filesystem::create_symlink("../COMUN/instalacion.ini", suite.onC(kIni));
  run("start TAVO:BRWINI\naccept Insertar\ntype ?QTX:LINE j=2\naccept Aceptar\n"
      "accept \"Aceptar Cambios\"\nwait\n");
  // Putting a new file in the link's place would give the right text at this path but leave the
  // shared file old; this check and the next catch that.
  EXPECT_TRUE(std::filesystem::is_symlink(suite.onC(kIni)));
  EXPECT_EQ(suite.read("c/COMUN/instalacion.ini"), file({"[A]", "k=1", "j=2"}));

  // Removes the link first, or the next write would go through it into the shared file.
  std::filesystem::remove(suite.onC(kIni));
  ini(file({"[A]", "k=1"}));
  std::filesystem::permissions(suite.onC(kIni), std::filesystem::perms::owner_read);
  // Two answers are queued: the first OK confirms the delete, the second closes the message that
  // the file cannot be written.
  HostRun r =
      run("start TAVO:BRWINI\nselect ?GLO:QTX 2\nanswer OK\naccept Borrar\nanswer OK\n"
          "accept \"Aceptar Cambios\"\nshow ?GLO:QTX\naccept Salir\nwait\n");
  EXPECT_TRUE(
      r.has("message \"El archivo C:\\APLIC\\Zul.Ini es de solo lectura: no se escribe\" "
            "caption \"\" icon exclamation buttons OK -> OK"))
      << r.transcript;
  EXPECT_TRUE(r.has("row 1 \"[A]\"")) << r.transcript;  // still open, the change kept
  EXPECT_EQ(ini(), file({"[A]", "k=1"}));

  std::filesystem::remove(suite.onC(kIni));
  // Opening a pipe with nobody at the other end can wait forever, so the host has to look at the
  // kind of file before it opens it.
  ASSERT_EQ(::mkfifo(suite.onC(kIni).c_str(), 0666), 0);
  r =
      run("start TAVO:BRWINI\naccept Insertar\ntype ?QTX:LINE k=1\naccept Aceptar\nanswer OK\n"
          "accept \"Aceptar Cambios\"\naccept Salir\nwait\n");
  EXPECT_TRUE(
      r.has("message \"C:\\APLIC\\Zul.Ini no es un archivo: no se escribe\" caption \"\" "
            "icon exclamation buttons OK -> OK"))
      << r.transcript;
  // Still a pipe: it was not replaced by an ordinary file either.
  EXPECT_EQ(std::filesystem::status(suite.onC(kIni)).type(), std::filesystem::file_type::fifo);
}

TEST_F(IniEditor, AnEmptyListIsNotWritten) {
  const std::string bytes = file({"!only", "!comments"});
  ini(bytes);
  // The file holds only comments, so the list has no rows. The save is refused and the window
  // stays open, which is why Salir must follow.
  HostRun r = run("start TAVO:BRWINI\nanswer OK\naccept \"Aceptar Cambios\"\naccept Salir\nwait\n");
  EXPECT_TRUE(
      r.has("message \"Cola de archivos no creada\" caption \"\" icon question buttons OK "
            "-> OK"))
      << r.transcript;
  // After the message the focus goes to the entry for the file's path.
  EXPECT_TRUE(r.has("focus Tavo:BrwINI ?GLO:PTHFILES")) << r.transcript;
  EXPECT_EQ(ini(), bytes);
}

TEST_F(IniEditor, TheWriteGoesToTheLoadedFileWhateverOtherWindowsDidMeanwhile) {
  ini(file(kEdited));
  suite.makeFolder("c/OTRO");
  suite.makeFolder("c/DLL");
  suite.write("ZUL.INI", "[MODELOS]\r\nOfiles=C:\\OTRO\\Zul.Ini\r\n");
  // The data-file tools take GLO:PTHFILES and GLO:OUPUT for their own; the path typed into the
  // editor's entry is never loaded.
  run("start TAVO:BRWINI\nselect ?GLO:QTX 1\nanswer OK\naccept Borrar\n"
      "start TAVO:CONVOTROS\ntype ?GLO:CLASE_M Visualizar\naccept Todos\nclose\n"
      "@Tavo:BrwINI type ?GLO:PTHFILES C:\\OTRO\\Zul.Ini\n"
      "@Tavo:BrwINI accept \"Aceptar Cambios\"\nwait\n");
  EXPECT_EQ(ini(), file({"!head", "!about k", "k=1", "j=2", "!tail"}));
  // The typed path must not even have been created.
  EXPECT_FALSE(suite.exists("c/OTRO/Zul.Ini"));
}

// Starts tavo-host on a script in the folder, its outputs on /dev/null; its process id.
pid_t startHost(const SuiteFolder& suite, const std::string& script) {
  suite.write("script.txt", script);
  std::string program = binFolder() + "/tavo-host";
  std::vector<std::string> args = {program, "--script", suite.at("script.txt")};
  // argv points into the strings of args, so args must not change or go away before the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child changes to the suite's folder before the program is started, so a relative program
  // path would be looked up there.
  posix_spawn_file_actions_addchdir_np(&actions, suite.path().c_str());
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno; 0 alone means that pid is
  // valid.
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Kills `pid` once the file being written afresh in `folder` ("." + name + ".XXXXXX") has had
// `writes` writes (0: as soon as it exists). False when that never happened.
bool killDuringWrite(pid_t pid, const std::string& folder, const std::string& name, int writes) {
  // Watches the folder, not the file, because the temporary file has a random ending and does not
  // exist yet.
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY) < 0) {
    return false;
  }
  const std::string temporary = "." + name + ".";
  int seen = 0;
  bool killed = false;
  // The events are read in place through a cast, so the buffer must have their alignment.
  alignas(inotify_event) char buffer[8192];
  // Only polls that bring nothing add to the time, so the limit is two minutes of silence in steps
  // of 100 ms.
  for (int waited = 0; !killed && waited < 120000;) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      waited += 100;
      // Also collects the ended host; the caller's waitpid then finds no child and returns at
      // once.
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it ended on its own
      continue;
    }
    ssize_t n = read(watch, buffer, sizeof buffer);
    for (char* at = buffer; n > 0 && at < buffer + n && !killed;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      // Each event is a header followed by len bytes of name. The step comes before the checks
      // below, so that a skipped event cannot be read again forever.
      at += sizeof(inotify_event) + event->len;
      if (event->len == 0 || std::string(event->name).rfind(temporary, 0) != 0) continue;
      if ((event->mask & IN_CREATE) && writes == 0) killed = true;
      // The kernel may merge equal events in a row, so seen can be lower than the real number of
      // writes but not higher.
      if ((event->mask & IN_MODIFY) && ++seen >= writes && writes > 0) killed = true;
    }
    // Only sends the signal; the caller still has to wait for the process before it looks at the
    // file.
    if (killed) kill(pid, SIGKILL);
  }
  close(watch);
  return killed;
}

TEST_F(IniEditor, AKillWhileAcceptingLeavesTheOldFileOrTheNewOneNeverAPart) {
  std::vector<std::string> lines;
  for (int i = 0; i < 200000; ++i) {
    lines.push_back(i % 1000 == 0
                        ? "!bloque " + std::to_string(i / 1000)
                        : "clave" + std::to_string(i) + "=valor de la línea " + std::to_string(i));
  }
  const std::string old = file(lines);
  std::vector<std::string> edited = lines;
  edited[1] = "clave1=cambiada";
  const std::string fresh = file(edited);
  const std::string script =
      "start TAVO:BRWINI\nselect ?GLO:QTX 1\naccept Cambiar\ntype ?QTX:LINE clave1=cambiada\n"
      "accept Aceptar\naccept \"Aceptar Cambios\"\nwait\n";

  // Undisturbed, the run gives the new file.
  ini(old);
  run(script);
  // Needed before the loop: if an undisturbed save gave something else, fresh would be the wrong
  // thing to compare with.
  ASSERT_EQ(ini(), fresh);

  // Stops the host when the temporary file appears, after its first write and after its third.
  for (int writes : {0, 1, 3}) {
    // Puts the old file back, since the round before may have ended with the new one.
    ini(old);
    pid_t pid = startHost(suite, script);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(killDuringWrite(pid, suite.at("c/APLIC"), "Zul.Ini", writes)) << writes;
    // The host must be gone before the file is read, or it could still be changing it.
    waitpid(pid, nullptr, 0);
    std::string left = ini();
    // Either whole file is right, depending on when the signal arrived; a shortened or mixed one
    // is not.
    EXPECT_TRUE(left == old || left == fresh)
        << "after " << writes << " writes: " << left.size() << " bytes, old " << old.size()
        << ", new " << fresh.size();
  }
}

}  // namespace
}  // namespace tavo::test
