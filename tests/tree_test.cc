// The assistants tree end to end: how it opens and what the host hears, the help rows' entry
// check, the search, locating through the caption index, and every row it launches, with the
// started windows running on their own, after the tree too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "store/records.h"
#include "tests/support/suite_folder.h"

namespace tavo::test {
namespace {

// The rows a `show` of a list or tree printed, the n-th show of that control in the run (from 0):
// the first column, and the level of a tree row.
struct ShownRow {
  std::string caption;
  // Stays 0 for the rows of a plain list, which print no level.
  int level = 0;
};

// Rows belong to the latest matching control line for as long as "row" lines follow it without a
// break. A show that is not there gives an empty list, so callers assert the size before they
// index into the result.
std::vector<ShownRow> shownRows(const HostRun& run, const std::string& control, std::size_t nth) {
  std::vector<std::vector<ShownRow>> shows;
  bool inside = false;
  for (const auto& line : run.lines()) {
    // The space after the name keeps a control from matching another whose name merely begins the
    // same way.
    if (line.rfind("control " + control + " ", 0) == 0) {
      shows.emplace_back();
      inside = true;
    } else if (inside && line.rfind("row ", 0) == 0) {
      auto open = line.find('"');
      auto close = line.find('"', open + 1);
      ShownRow row{line.substr(open + 1, close - open - 1)};
      // The last " level " is taken, so the same word inside a tree row's caption does no harm.
      // Its length, 7, leads to the number: " level -2" gives -2.
      if (auto level = line.rfind(" level "); level != std::string::npos) {
        row.level = std::stoi(line.substr(level + 7));
      }
      shows.back().push_back(row);
    } else {
      inside = false;
    }
  }
  return nth < shows.size() ? shows[nth] : std::vector<ShownRow>{};
}

std::vector<ShownRow> shownTree(const HostRun& run, std::size_t nth = 0) {
  return shownRows(run, "?LIST1", nth);
}

std::vector<int> levels(const std::vector<ShownRow>& rows) {
  std::vector<int> out;
  for (const auto& r : rows) out.push_back(r.level);
  return out;
}

// What `show CONTROL` printed as the control's value, the n-th time.
std::string shownValue(const HostRun& run, const std::string& control, std::size_t nth = 0) {
  auto found = run.lines("control " + control + " value \"");
  // A text no control is expected to show, so that a missing show fails even a comparison with "".
  if (nth >= found.size()) return "<not shown>";
  const std::string& line = found[nth];
  auto first = line.find('"') + 1;
  // The value ends at the quote before " visible ", not at the next quote, so a value with quotes
  // in it comes back whole.
  return line.substr(first, line.find("\" visible ") - first);
}

// The lines of the host exchange, in order.
std::vector<std::string> exchange(const HostRun& run) {
  std::vector<std::string> out;
  for (const auto& line : run.lines()) {
    // Comparing this list as a whole also catches a notification or window change that nobody
    // expected, and any change of order.
    if (line.rfind("notify ", 0) == 0 || line.rfind("window ", 0) == 0) out.push_back(line);
  }
  return out;
}

// The size of a number is the row's depth, and a minus sign marks a contracted row. Rows 1, 2, 7,
// 10 and 15 have rows below them, so only these change sign between the two lists. A `show` prints
// all 18 rows in either state.
const std::vector<int> kContracted = {-1, -2, 3, 3, 3, 3, -2, 3, 3, -2, 3, 3, 3, 3, -1, 2, 2, 2};
const std::vector<int> kExpanded = {1, 2, 3, 3, 3, 3, 2, 3, 3, 2, 3, 3, 3, 3, 1, 2, 2, 2};

// The line breaks are escaped twice because the transcript prints them as the characters \r\n
// within one line. The text starts with the quote that closes the searched word and ends with the
// one that closes the message.
const std::string kSearchQuestion = "' not found.\\r\\n\\r\\nContinue search from beginning?\"";

// The full transcript line, answer included: question("zzz", "No") starts with message "'zzz' not
// found. and ends in "-> No".
std::string question(const std::string& text, const char* answer) {
  return "message \"'" + text + kSearchQuestion +
         " caption \"Search results\" icon exclamation buttons Yes,No -> " + answer;
}

// Adds the user and then one grant in "SUITE" for each procedure; a procedure not listed has no
// grant. A failed ASSERT returns from this helper alone, so the test around it goes on, already
// marked as failed.
void addUser(store::Connection& c, const char* user, const std::vector<const char*>& procedures) {
  store::Row row;
  store::layoutOf<store::ZusRecord>().toRow({user, user, "OPE"}, row);
  ASSERT_EQ(c.insert(store::layoutOf<store::ZusRecord>().table(), row), store::Status::kOk);
  for (const char* p : procedures) {
    store::layoutOf<store::ZacRecord>().toRow({"SUITE", user, p}, row);
    ASSERT_EQ(c.insert(store::layoutOf<store::ZacRecord>().table(), row), store::Status::kOk);
  }
}

// Stores the tree's entry switch. Leaving this call out is a case of its own, that of a suite
// without the switch, and differs from storing "0".
void treeEntrySwitch(store::Connection& c, const char* value) {
  store::Row row;
  store::layoutOf<store::ZspRecord>().toRow({"SUITE", "PELUX:TREEAPP", value}, row);
  ASSERT_EQ(c.insert(store::layoutOf<store::ZspRecord>().table(), row), store::Status::kOk);
}

TEST(Tree, OpensContractedOnRowOneWithItsIndexAndTellsTheHost) {
  SuiteFolder suite;
  HostRun run = suite.run("start PELUX:TREEAPP\nshow ?LIST1\nshow ?LIST2\nshow ?LOC:FIND\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  auto lines = run.lines();
  ASSERT_GE(lines.size(), 3u);
  // The tree gets thread 2, which is why the first window started from it elsewhere in these tests
  // is expected on thread 3.
  EXPECT_EQ(lines[0], "start 2 PELUX:TREEAPP");
  EXPECT_EQ(lines[1], "open Pelux:TreeApp \"Asistente\"");
  EXPECT_EQ(lines[2], "notify 1 0");
  auto tree = shownTree(run);
  ASSERT_EQ(tree.size(), 18u) << run.transcript;
  // Checked against the whole list, so a row at the wrong depth or one already expanded fails
  // here.
  EXPECT_EQ(levels(tree), kContracted);
  EXPECT_EQ(tree[0].caption, "Asistente de Configuración");
  EXPECT_EQ(tree[17].caption, "Generar Ayuda sobre...");
  EXPECT_EQ(shownValue(run, "?LIST1"), "1");
  // The index: every caption once, accents sorted with their letters.
  auto index = shownRows(run, "?LIST2", 0);
  ASSERT_EQ(index.size(), 18u) << run.transcript;
  EXPECT_EQ(index[0].caption, "Actualizar Consecutivos");
  EXPECT_EQ(index[11].caption, "Generación");
  EXPECT_EQ(index[12].caption, "Generar Ayuda sobre...");
  EXPECT_EQ(index[16].caption, "Políticas");
  EXPECT_EQ(index[17].caption, "Registro");
  EXPECT_EQ(shownValue(run, "?LOC:FIND"), "");
  EXPECT_TRUE(run.has("close Pelux:TreeApp response 2")) << run.transcript;
}

TEST(Tree, TheHelpRowsGoThroughTheEntryCheckOnlyWhenTheSwitchIsOne) {
  struct Case {
    const char* what;
    const char* entrySwitch;  // null: no switch for the tree
    const char* user;
    // The rows up to 14 are the same in each case, so only what follows them is listed.
    std::vector<std::string> afterPoliticas;  // captions after row 14
    std::vector<int> levelsAfterPoliticas;
  };
  const std::vector<std::string> allHelp = {"Ayuda", "Registro", "Buscar Ayuda sobre...",
                                            "Generar Ayuda sobre..."};
  const Case cases[] = {
      {"no switch, the tools refused", nullptr, "ANA", allHelp, {-1, 2, 2, 2}},
      {"switch 0, the tools refused", "0", "ANA", allHelp, {-1, 2, 2, 2}},
      {"switch 1, everything granted", "1", "ADMIN", allHelp, {-1, 2, 2, 2}},
      {"switch 1, the root refused",
       "1",
       "LUIS",
       {"Registro", "Buscar Ayuda sobre...", "Generar Ayuda sobre..."},
       {2, 2, 2}},
      {"switch 1, all refused", "1", "ANA", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SuiteFolder suite;
    suite.withDatabase([&](store::Connection& db) {
      // ANA may open the tree but none of the help tools. LUIS may use the three tools but was not
      // granted the "Ayuda" root, so his tools appear without a root above them, still at level 2.
      // ADMIN is not added here.
      addUser(db, "ANA", {"PELUX:TREEAPP"});
      addUser(db, "LUIS", {"PELUX:TREEAPP", "KOP:BRWTHY", "KOP:TREEAYUDA", "KOP:GENAYUDA"});
      if (c.entrySwitch) treeEntrySwitch(db, c.entrySwitch);
    });
    HostRun run = suite.run(std::string("set ZUL:USUARIO ") + c.user +
                            "\nstart PELUX:TREEAPP\nshow ?LIST1\nshow ?LIST2\nclose\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    auto tree = shownTree(run);
    // For LUIS this is 14 + 3 = 17 rows. The tree and its index are each shown once, so the count
    // of "row" lines further down must be twice that, 34.
    ASSERT_EQ(tree.size(), 14 + c.afterPoliticas.size()) << run.transcript;
    EXPECT_EQ(tree[13].caption, "Políticas");
    for (std::size_t i = 0; i < c.afterPoliticas.size(); ++i) {
      EXPECT_EQ(tree[14 + i].caption, c.afterPoliticas[i]);
      EXPECT_EQ(tree[14 + i].level, c.levelsAfterPoliticas[i]);
    }
    // The index follows the rows actually added.
    EXPECT_EQ(run.lines("row ").size(), 2 * tree.size()) << run.transcript;
  }
}

TEST(Tree, RowsLeftOutLeaveNoGapInTheNumbersTheHelpGeneratorGets) {
  SuiteFolder suite;
  suite.makeFolder("AYUDA");
  suite.withDatabase([](store::Connection& db) {
    // Of the help rows only the generator is granted, so it follows row 14 directly and becomes
    // row 15 instead of 18.
    addUser(db, "ANA", {"PELUX:TREEAPP", "KOP:GENAYUDA"});
    treeEntrySwitch(db, "1");
  });
  HostRun run = suite.run(
      "set ZUL:USUARIO ANA\nstart PELUX:TREEAPP\nselect ?LIST1 15\naccept ?LIST1\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  auto generated = run.lines("genayuda ");
  ASSERT_EQ(generated.size(), 1u) << run.transcript;
  // Only the start of the line is compared; what follows the arrow is left open.
  EXPECT_EQ(
      generated[0].rfind("genayuda \"Módulo Asistente de Configuración\" Pelux:TreeApp 15 -> ", 0),
      0u)
      << generated[0];
  auto told = run.lines("notice ");
  ASSERT_EQ(told.size(), 1u) << run.transcript;
  EXPECT_EQ(told[0].rfind("notice Kop:GenAyuda \"Ayuda generada: 15 temas en ", 0), 0u) << told[0];
  // The index is written in Windows-1252, while the captions in this source are UTF-8, so it is
  // converted before comparing.
  std::istringstream index(windows1252ToUtf8(suite.read("AYUDA/Pelux_TreeApp.idx")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(index, line);) {
    // getline stops at the "\n" and leaves the "\r" of each line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // One heading and 15 topics.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "Módulo Asistente de Configuración");
  // Each topic has its number, level, procedure and caption. The level is -1 because this script
  // never expands the tree; after ?Button7 the same row is written with 1.
  EXPECT_EQ(lines[1], "001 -1 ASISTENTE Asistente de Configuración");
  EXPECT_EQ(lines[14], "014 3 WIRA:BRWPLT Políticas");
  // Number 015 follows 014 although three help rows were left out between them.
  EXPECT_EQ(lines[15], "015 2 KOP:GENAYUDA Generar Ayuda sobre...");
}

TEST(Tree, SearchFindsFromTheRowAfterTheSelectionAndAsksToGoOnFromTheTop) {
  struct Case {
    const char* what;
    std::string script;              // after the tree opened
    std::vector<std::string> lines;  // in the transcript
    // One entry for each show of the tree in the script. The loop below appends one more show,
    // which is not listed here.
    std::vector<std::string> tree;   // the values the tree showed, in order
    std::vector<std::string> box;    // the values the search box showed, in order
  };
  // In the third case the search starts after row 14 and finds "Ayuda" in row 15. Typing the word
  // again goes on from row 16 and finds row 17, whose full caption replaces the word in the box.
  // The last search is therefore for "Buscar Ayuda sobre...": row 18 does not match, the question
  // comes, and Yes leads round from the top to row 17 again.
  const Case cases[] = {
      {"from the last row nothing is left: the question comes at once",
       "select ?LIST1 18\ntype ?LOC:FIND Registro\nanswer No\naccept ?LOC:FIND\nshow ?LIST1\n"
       "show ?LOC:FIND\n",
       {question("Registro", "No")},
       {"18"},
       {"Registro"}},
      {"exact, from row 1: after Yes row 1 itself is examined",
       "check ?LOC:EXACT 1\ntype ?LOC:FIND \"Asistente de Configuración\"\nanswer Yes\n"
       "accept ?LOC:FIND\nshow ?LIST1\nshow ?LOC:FIND\n",
       {question("Asistente de Configuración", "Yes")},
       {"1"},
       {"Asistente de Configuración"}},
      {"a found row puts its caption in the box, and the next search looks for that caption",
       "select ?LIST1 14\ntype ?LOC:FIND ayuda\naccept ?LOC:FIND\nshow ?LIST1\nshow ?LOC:FIND\n"
       "type ?LOC:FIND ayuda\naccept ?LOC:FIND\nshow ?LIST1\nshow ?LOC:FIND\n"
       "answer Yes\naccept ?LOC:FIND\nshow ?LIST1\n",
       {question("Buscar Ayuda sobre...", "Yes")},
       {"15", "17", "17"},
       {"Ayuda", "Buscar Ayuda sobre..."}},
      {"not exact: anywhere in the caption, whatever the case; contracted rows too",
       "type ?LOC:FIND CALENDARIO\naccept ?LOC:FIND\nshow ?LIST1\n",
       {},
       {"8"},
       {}},
      {"exact: the whole caption, whatever the case",
       "check ?LOC:EXACT 1\ntype ?LOC:FIND \"archivos del sistema\"\naccept ?LOC:FIND\n"
       "show ?LIST1\nshow ?LOC:FIND\n",
       {},
       {"13"},
       {"Archivos del Sistema"}},
      {"a text found nowhere asks again for as long as the answer is Yes",
       "type ?LOC:FIND zzz\nanswer Yes\nanswer No\naccept ?LOC:FIND\nshow ?LIST1\n",
       {question("zzz", "Yes"), question("zzz", "No")},
       {"1"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SuiteFolder suite;
    HostRun run = suite.run("start PELUX:TREEAPP\n" + c.script + "show ?LIST1\nclose\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
    // The whole list is compared, so a case with no lines also proves that no question was asked.
    EXPECT_EQ(run.lines("message "), c.lines) << run.transcript;
    for (std::size_t i = 0; i < c.tree.size(); ++i) {
      EXPECT_EQ(shownValue(run, "?LIST1", i), c.tree[i]) << i;
    }
    for (std::size_t i = 0; i < c.box.size(); ++i) {
      EXPECT_EQ(shownValue(run, "?LOC:FIND", i), c.box[i]) << i;
    }
    // Searching never expands the tree nor starts anything.
    EXPECT_EQ(levels(shownTree(run, c.tree.size())), kContracted);
    EXPECT_EQ(run.lines("start ").size(), 1u) << run.transcript;
  }
}

// Each show is taken right after one action, and the checks count the shows: 0 after expanding, 1
// after contracting, 2 and 3 after locating through the index.
TEST(Tree, ExpandContractAndTheCaptionIndexLocateRows) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start PELUX:TREEAPP\nselect ?LIST1 5\naccept ?Button7\nshow ?LIST1\n"
      "select ?LIST1 9\naccept ?Button8\nshow ?LIST1\n"
      "type ?LIST2 \"Calendario Anual\"\nshow ?LIST1\nshow ?LIST2\nshow ?LOC:FIND\n"
      "select ?LIST2 18\nshow ?LIST1\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(levels(shownTree(run, 0)), kExpanded);
  // Row 5 was selected before; expanding moves the selection to row 1, and contracting does the
  // same from row 9.
  EXPECT_EQ(shownValue(run, "?LIST1", 0), "1");
  EXPECT_EQ(levels(shownTree(run, 1)), kContracted);
  EXPECT_EQ(shownValue(run, "?LIST1", 1), "1");
  // Locating expands everything and selects the caption's row, launching nothing.
  EXPECT_EQ(levels(shownTree(run, 2)), kExpanded);
  // The same caption has two positions: row 8 in the tree and entry 7 in the sorted index.
  // Locating has to go by the caption, not by the number.
  EXPECT_EQ(shownValue(run, "?LIST1", 2), "8");
  EXPECT_EQ(shownValue(run, "?LIST2"), "7");
  EXPECT_EQ(shownValue(run, "?LOC:FIND"), "Calendario Anual");  // the search box shows it too
  EXPECT_EQ(shownValue(run, "?LIST1", 3), "16");  // "Registro", the index's last entry
  EXPECT_EQ(run.lines("start ").size(), 1u) << run.transcript;
}

// The same typing into the index as without the check mark, but now the row found is also
// launched, once. The tree stays open with row 9 selected after the started window has closed.
TEST(Tree, LocatingWithExactamenteLaunchesTheRowFound) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start PELUX:TREEAPP\ncheck ?LOC:EXACT 1\ntype ?LIST2 \"Actualizar Consecutivos\"\n"
      "@Tavo:GenCNS close\n@Pelux:TreeApp show ?LIST1\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_TRUE(run.has("start 3 TAVO:GENCNS")) << run.transcript;
  EXPECT_EQ(run.lines("open Tavo:GenCNS ").size(), 1u) << run.transcript;
  EXPECT_EQ(shownValue(run, "?LIST1"), "9");
}

// The variable is set before the tree starts, so the selection and the expansion are those it
// opens with. A name that matches no row leaves the usual opening: contracted, on row 1.
TEST(Tree, TheCallersProcessOpensTheTreeExpandedOnItsRow) {
  struct Case {
    const char* proceso;
    std::string selected;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {"Tavo:GenCNS", "9", kExpanded},
      {"tavo:instapl", "5", kExpanded},  // compared in upper case
      {"Kop:GenAyuda", "18", kExpanded},
      {"Tavo:Nada", "1", kContracted},  // names no row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proceso);
    SuiteFolder suite;
    HostRun run = suite.run(std::string("set ZUL:PROCESO ") + c.proceso +
                            "\nstart PELUX:TREEAPP\nshow ?LIST1\nclose\n");
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(shownValue(run, "?LIST1"), c.selected);
    EXPECT_EQ(levels(shownTree(run)), c.levels);
  }
}

// Three events are posted but the window is shown twice, once for each time it was hidden. The
// second return comes from 1024 alone, after GLO:GLO:QVARIA was set to 1; no 99999 follows there.
TEST(Tree, StepsAsideForTheHostAndComesBackOnItsEvents) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start PELUX:TREEAPP\naccept ?Button4\npost 1024\npost 99999\n"
      "accept ?Button4\nset GLO:GLO:QVARIA 1\npost 1024\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(exchange(run),
            (std::vector<std::string>{"notify 1 0", "window Pelux:TreeApp hidden", "notify 2 0",
                                      "window Pelux:TreeApp shown", "window Pelux:TreeApp hidden",
                                      "notify 2 0", "window Pelux:TreeApp shown"}))
      << run.transcript;
}

TEST(Tree, TheStepAsideButtonNamesTheThreadTheLastAssistantLaunchLeft) {
  SuiteFolder suite;
  // "Definidos por Usuario" keeps no thread; an assistant does, until the next assistant launch.
  HostRun run = suite.run(
      "start PELUX:TREEAPP\naccept ?Button1\n@Tusbe:BrwBAT close\naccept ?Button4\npost 99999\n"
      "select ?LIST1 9\naccept ?LIST1\n@Tavo:GenCNS close\naccept ?Button4\npost 99999\n"
      "select ?LIST1 7\naccept ?LIST1\naccept ?Button4\npost 99999\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_TRUE(run.has("start 3 TUSBE:BRWBAT")) << run.transcript;
  EXPECT_TRUE(run.has("start 4 TAVO:GENCNS")) << run.transcript;
  // The first 0 comes after ?Button1 had started thread 3. The 4 is still named although that
  // window has closed. Row 7 is a group row that starts nothing, yet accepting it clears the
  // thread, so the last value is 0 again.
  EXPECT_EQ(run.lines("notify 2 "),
            (std::vector<std::string>{"notify 2 0", "notify 2 4", "notify 2 0"}));
}

// Runs `before` (which starts the tree), then `launch`, which launches `procedure` from the tree,
// closes that window and then the tree. The launched windows are filled in elsewhere and may greet
// or leave with a message: the run is tried as written, then with one message answered at the
// launch or at the close, and with a window that closed itself.
HostRun launchAndClose(const SuiteFolder& suite, const std::string& before,
                       const std::string& launch, const std::string& procedure) {
  const std::string closeIt = "@" + procedure + " close\n";
  // The plain script comes first, so an answer is added only when a window turns out to need one.
  // The third variant leaves out the close, for a window that ends itself after its message.
  const std::string variants[] = {
      before + launch + closeIt,
      before + "answer OK\n" + launch + closeIt,
      before + "answer OK\n" + launch,
      before + launch + "answer OK\n" + closeIt,
  };
  HostRun first;
  for (const auto& body : variants) {
    // A tree that stepped aside takes nothing until the host shows it again.
    HostRun run = suite.run(body + "@Pelux:TreeApp post 99999\n@Pelux:TreeApp close\n");
    if (run.exitCode == 0) return run;
    // When every variant fails, the caller gets the run of the plain script, whose transcript says
    // more than that of a later guess. An exit code of -1 marks `first` as not yet filled.
    if (first.exitCode == -1) first = run;
  }
  return first;
}

TEST(Tree, EveryAssistantAndHelpRowStartsItsProcedureOnAThreadOfItsOwn) {
  struct Case {
    int row;
    const char* started;  // as "start N NAME" names it
    const char* procedure;
    bool assistant;  // hides the tree when the step-aside flag is "1"
  };
  // The rows missing here are the groups and roots (1, 2, 7, 10, 15) and the help generator (18),
  // which runs on the tree's own thread; other tests cover them.
  const Case cases[] = {
      {3, "TAVO:INSTARH", "Tavo:InstARH", true},     {4, "TAVO:IMPINI", "Tavo:ImpIni", true},
      {5, "TAVO:INSTAPL", "Tavo:InstAPL", true},     {6, "TAVO:CONVOTROS", "Tavo:CONVotros", true},
      {8, "TAVO:WINGENCPR", "Tavo:WinGenCPR", true}, {9, "TAVO:GENCNS", "Tavo:GenCNS", true},
      {11, "TUSBE:BRWARH", "Tusbe:BrwARH", true},    {12, "TAVO:BRWINI", "Tavo:BrwINI", true},
      {13, "WIRA:CONFIG", "Wira:Config", true},      {14, "WIRA:BRWPLT", "Wira:BrwPLT", true},
      {16, "KOP:BRWTHY", "Kop:BrwTHY", false},       {17, "KOP:TREEAYUDA", "Kop:TreeAyuda", false},
  };
  // Each of the 12 rows runs with both flags, in a new suite each time, so the started window is
  // on thread 3 in every run.
  for (const char* flag : {"1", "0"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.started) + " with the step-aside flag " + flag);
      SuiteFolder suite;
      HostRun run = launchAndClose(suite,
                                   std::string("set ZUL:OCULTAARBOL ") + flag +
                                       "\nstart PELUX:TREEAPP\naccept ?Button7\nselect ?LIST1 " +
                                       std::to_string(c.row) + "\n",
                                   "accept ?LIST1\n", c.procedure);
      ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
      EXPECT_TRUE(run.has(std::string("start 3 ") + c.started)) << run.transcript;
      EXPECT_EQ(run.lines(std::string("open ") + c.procedure + " ").size(), 1u) << run.transcript;
      // The help rows keep the tree shown even when the flag is "1".
      bool hides = c.assistant && std::string(flag) == "1";
      std::vector<std::string> expected = {"notify 1 0"};
      if (hides) {
        // The second notification carries 3, the thread of the window just started. The last line
        // is there because launchAndClose posts 99999 before it closes the tree.
        expected = {"notify 1 0", "window Pelux:TreeApp hidden", "notify 2 3",
                    "window Pelux:TreeApp shown"};
      }
      EXPECT_EQ(exchange(run), expected) << run.transcript;
    }
  }
}

TEST(Tree, TheHelpToolsAreToldTheTreeCalledThem) {
  SuiteFolder suite;
  HostRun run = suite.run(
      "start PELUX:TREEAPP\naccept ?Button7\nselect ?LIST1 16\naccept ?LIST1\n"
      "@Kop:BrwTHY show ?LOC:TEXTO\n@Kop:BrwTHY close\n"
      "@Pelux:TreeApp select ?LIST1 17\n@Pelux:TreeApp accept ?LIST1\n"
      "@Kop:TreeAyuda show ?LOC:TEXTO\n@Kop:TreeAyuda close\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  // Both help windows have a control of this name, and the shows are counted over the whole run: 0
  // is Kop:BrwTHY's and 1 is Kop:TreeAyuda's. The second text reports a missing index because
  // nothing generated one in this suite.
  EXPECT_EQ(shownValue(run, "?LOC:TEXTO", 0), "Ayuda registrada para Pelux:TreeApp");
  EXPECT_EQ(shownValue(run, "?LOC:TEXTO", 1),
            "No hay índice de ayuda de Pelux:TreeApp: escríbalo con Generar Ayuda sobre...");
}

TEST(Tree, BuscarAyudaListsTheIndexGenerarAyudaWroteAndOpensATopic) {
  SuiteFolder suite;
  // The topic's text file is named after its procedure, with "_" in place of ":".
  suite.write("AYUDA/Tavo_GenCNS.txt", "Actualiza el consecutivo\r\n");
  // The order matters: row 18 writes the index that row 17 then lists. Topic 9 is tree row 9,
  // since the index was made from the whole tree.
  HostRun run = suite.run(
      "start PELUX:TREEAPP\naccept ?Button7\nselect ?LIST1 18\naccept ?LIST1\n"
      "select ?LIST1 17\naccept ?LIST1\n"
      "@Kop:TreeAyuda show ?LOC:TEXTO\n@Kop:TreeAyuda show ?QTEMAS\n"
      "@Kop:TreeAyuda select ?QTEMAS 9\n@Kop:TreeAyuda accept Abrir\n"
      "@Zul:Ayuda show ?LOC:TEXTO\n@Zul:Ayuda close\n@Kop:TreeAyuda close\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_EQ(shownValue(run, "?LOC:TEXTO", 0), "Temas de ayuda de Pelux:TreeApp");
  auto topics = shownRows(run, "?QTEMAS", 0);
  ASSERT_EQ(topics.size(), 18u) << run.transcript;
  EXPECT_EQ(topics[0].caption, "Asistente de Configuración");
  EXPECT_EQ(topics[8].caption, "      Actualizar Consecutivos");  // indented by its level
  EXPECT_TRUE(run.has("open Zul:Ayuda \"Ayuda: Actualizar Consecutivos\"")) << run.transcript;
  // Show 1 of this name is that of Zul:Ayuda, opened from the topic; the line end of the file is
  // not part of the value.
  EXPECT_EQ(shownValue(run, "?LOC:TEXTO", 1), "Actualiza el consecutivo");
}

TEST(Tree, TheHelpGeneratorRunsOnTheTreesThreadWithTheWholeTree) {
  SuiteFolder suite;
  suite.makeFolder("AYUDA");
  HostRun run = suite.run(
      "set ZUL:OCULTAARBOL 1\nstart PELUX:TREEAPP\naccept ?Button7\nselect ?LIST1 18\n"
      "accept ?LIST1\nshow ?LIST1\nclose\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  // The one start is the tree's own, so the generator did not get a thread.
  EXPECT_EQ(run.lines("start ").size(), 1u) << run.transcript;
  auto generated = run.lines("genayuda ");
  ASSERT_EQ(generated.size(), 1u) << run.transcript;
  EXPECT_EQ(
      generated[0].rfind("genayuda \"Módulo Asistente de Configuración\" Pelux:TreeApp 18 -> ", 0),
      0u);
  std::string index = windows1252ToUtf8(suite.read("AYUDA/Pelux_TreeApp.idx"));
  // The level is 1 and not -1 because ?Button7 had expanded the tree. The line break in front
  // shows that the heading line comes before the first topic.
  EXPECT_NE(index.find("\r\n001 1 ASISTENTE Asistente de Configuración\r\n"), std::string::npos)
      << index;
  EXPECT_NE(index.find("\r\n018 2 KOP:GENAYUDA Generar Ayuda sobre...\r\n"), std::string::npos)
      << index;
  // The tree stays where it was: shown, on the row chosen.
  EXPECT_EQ(exchange(run), std::vector<std::string>{"notify 1 0"});
  EXPECT_EQ(shownValue(run, "?LIST1"), "18");
}

TEST(Tree, GroupRowsAndRootsStartNothingAndKeepTheTreeShown) {
  SuiteFolder suite;
  std::string script = "set ZUL:OCULTAARBOL 1\nstart PELUX:TREEAPP\naccept ?Button7\n";
  // These are the rows with others below them. The step-aside flag is on, so a launch by mistake
  // would also show up as a hidden window.
  for (int row : {1, 2, 7, 10, 15}) {
    script += "select ?LIST1 " + std::to_string(row) + "\naccept ?LIST1\nshow ?LIST1\n";
  }
  HostRun run = suite.run(script + "close\n");
  ASSERT_EQ(run.exitCode, 0) << run;
  EXPECT_EQ(run.lines("start ").size(), 1u) << run.transcript;
  EXPECT_EQ(exchange(run), std::vector<std::string>{"notify 1 0"});
  // Show 2 is the third, taken after row 7 was accepted.
  EXPECT_EQ(shownValue(run, "?LIST1", 2), "7");  // the chosen row stays selected
}

TEST(Tree, OnlyAFlagStartingWithOneStepsAside) {
  for (const char* flag : {"10", "01", "S"}) {
    SCOPED_TRACE(flag);
    SuiteFolder suite;
    HostRun run = launchAndClose(
        suite,
        std::string("set ZUL:OCULTAARBOL ") + flag + "\nstart PELUX:TREEAPP\nselect ?LIST1 9\n",
        "accept ?LIST1\n", "Tavo:GenCNS");
    ASSERT_EQ(run.exitCode, 0) << run;
    // Only the first character counts: "10" hides the tree, while "01" does not, although it is 1
    // as a number.
    EXPECT_EQ(run.has("window Pelux:TreeApp hidden"), flag[0] == '1') << run.transcript;
  }
}

TEST(Tree, TheDataFileToolsStartWithGloPthtaoEmpty) {
  SuiteFolder suite;
  // The path is set after the tree has opened and before the launch, so an empty value in the
  // started window means that the launch cleared it. The show belongs to the launch text, which
  // puts it ahead of the close in each variant.
  HostRun run =
      launchAndClose(suite, "start PELUX:TREEAPP\nset GLO:PTHTAO C:\\OTROS\\\nselect ?LIST1 6\n",
                     "accept ?LIST1\n@Tavo:CONVotros show ?GLO:PTHTAO\n", "Tavo:CONVotros");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_EQ(shownValue(run, "?GLO:PTHTAO"), "");
}

// Several windows started from the tree work at once, each on its own thread with its own lists,
// and go on after the tree has closed; the host shuts the module down only once the last one has
// closed.
TEST(Tree, StartedWindowsRunAtOnceAndOutliveTheTree) {
  SuiteFolder suite;
  std::string script = "start PELUX:TREEAPP\naccept ?Button7\n";
  // Threads are given in this order, so row 11 gets thread 3 and row 9, the last, gets 7. Each
  // command names its window because several are open at once.
  for (int row : {11, 6, 3, 13, 9}) {
    script +=
        "@Pelux:TreeApp select ?LIST1 " + std::to_string(row) + "\n@Pelux:TreeApp accept ?LIST1\n";
  }
  // The tree closes before any of the shows, so every answer comes from a window that has outlived
  // it. The windows then close in another order than they were started in.
  script +=
      "@Pelux:TreeApp close\n"
      "@Tusbe:BrwARH show ?QARH\n@Wira:Config show ?QVRF\n@Tavo:CONVotros show ?QBR\n"
      "@Tavo:InstARH show ?glo:modelotpwi\n@Tavo:GenCNS show ?Button2\n"
      "@Wira:Config close\n@Tavo:InstARH close\n@Tusbe:BrwARH close\n@Tavo:GenCNS close\n"
      "@Tavo:CONVotros close\n";
  HostRun run = suite.run(script);
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.transcript;
  EXPECT_EQ(run.errors, "");
  for (const char* started :
       {"start 3 TUSBE:BRWARH", "start 4 TAVO:CONVOTROS", "start 5 TAVO:INSTARH",
        "start 6 WIRA:CONFIG", "start 7 TAVO:GENCNS"}) {
    EXPECT_TRUE(run.has(started)) << started << "\n" << run.transcript;
  }
  // The tree closed first; the others were still there to answer, each with its own rows.
  auto closes = run.lines("close ");
  // The tree and the five windows, each closed once.
  ASSERT_EQ(closes.size(), 6u) << run.transcript;
  EXPECT_EQ(closes[0], "close Pelux:TreeApp response 2");
  EXPECT_EQ(shownRows(run, "?QARH", 0).size(), 8u) << run.transcript;
  EXPECT_EQ(shownRows(run, "?QVRF", 0).size(), 8u) << run.transcript;
  // One for each of the five shows: none was lost and no window answered twice.
  EXPECT_EQ(run.lines("control ").size(), 5u) << run.transcript;
}

}  // namespace
}  // namespace tavo::test
