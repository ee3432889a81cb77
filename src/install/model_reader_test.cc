/*
 * Checks the reading of installation models at two levels. Single lines go straight to the column
 * expander and to the two line parsers, in tables of input and expected entry. Whole models are
 * written to a temporary folder and read through a fixture that holds the text file, the list and
 * the progress values, so those tests also cover counting, sorting, duplicate names and files that
 * do not open. Locations are compared as plain strings built from the two sets of folders below.
 */
#include "install/model_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/suite_path.h"
#include "suite/shared_values.h"
#include "tests/support/temp_folder.h"

namespace tavo::install {
namespace {

// Filled by position: general, library, system, company, clarion. Each folder differs from the
// others, so a location shows which field was picked.
const FileModelFolders kFileFolders{"C:\\DATOS\\", "C:\\DLL\\", "C:\\SYF\\", "C:\\EMP\\",
                                    "C:\\CLA\\"};
// The order differs from the set above: clarion comes fourth here and data last, with no company
// folder.
const ApplicationModelFolders kApplicationFolders{"C:\\APP\\", "C:\\DLL\\", "C:\\ZULDAT\\",
                                                  "C:\\CW20\\OBJ\\", "C:\\APP\\DAT\\"};

// A line with `text` from column `column` (counted from 1) on.
std::string at(std::string line, std::size_t column, std::string_view text) {
  // Pads only a shorter line. One already past the column is not cut, and `text` then lands
  // further right. The column must be at least 1, since `column - 1` is unsigned. Bytes are
  // counted here, so a line with accented letters would be padded short.
  if (line.size() < column - 1) line.resize(column - 1, ' ');
  return line + std::string(text);
}

// The set is captured by copy, so the check outlives the temporary set passed in. Names must be
// given in upper case, because the parser asks in upper case and the lookup is exact.
DriverCheck clarionFiles(const std::set<std::string>& names) {
  return [names](std::string_view name) { return names.count(std::string(name)) > 0; };
}

TEST(ModelColumns, TabsMoveToTheNextOfEveryEighthColumnAndNothingPastColumn220Counts) {
  struct Case {
    std::string line;
    std::string columns;
  };
  const std::string long230(230, 'x');
  // After 218 characters the next tab stop would be 224. It is held to 220, so the tab yields two
  // blanks and "yz" falls outside. With 219 characters before it, the first "ñ" takes column 220
  // and the second is dropped with both its bytes.
  const Case cases[] = {
      {"cue\tPathSyf", "cue     PathSyf"},
      {"\tx", "        x"},
      {"abcdefgh\tx", "abcdefgh        x"},
      {"a\t\tb", "a               b"},
      {"año\tx", "año     x"},  // columns count characters, not bytes
      {long230, std::string(220, 'x')},
      {std::string(218, 'x') + "\tyz", std::string(218, 'x') + "  "},
      {std::string(219, 'x') + "ññ", std::string(219, 'x') + "ñ"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(modelColumns(c.line), c.columns) << c.line;
}

TEST(FileModelLine, ResolvesTheLocationByWordDriverAndColumn35) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> entry;  // name, location
  };
  const auto mark = [](std::string line) { return at(std::move(line), 35, "x"); };
  // The name is columns 1 to 8 and the word the 25 columns after it, compared whole. "PathSyfX"
  // therefore matches no word and takes the general folder, as does "2345", which "cuentas12345"
  // leaves in the word's columns.
  const Case cases[] = {
      {"!cue    PathSyf", std::nullopt},
      {"        PathSyf", std::nullopt},
      {"", std::nullopt},
      {"ter     pathsyf", {{"ter", "C:\\SYF\\ter"}}},
      {"TER     PATHSYF", {{"ter", "C:\\SYF\\ter"}}},
      {"ter     PathSyf", {{"ter", "C:\\SYF\\ter"}}},
      {"ter     PathSyfX", {{"ter", "C:\\DATOS\\ter"}}},
      {"ter     PathDll", {{"ter", "C:\\DLL\\ter"}}},
      {"ter     PathEmp", {{"ter", "C:\\EMP\\ter"}}},
      {"ter     PathClarion", {{"ter", "C:\\CLA\\ter"}}},
      {"ter", {{"ter", "C:\\DATOS\\ter"}}},
      {"ter\tPathSyf", {{"ter", "C:\\SYF\\ter"}}},
      // Column 35 asks for the folder alone, unless the file uses the "CLARION" driver.
      {mark("ter"), {{"ter", "C:\\DATOS\\"}}},
      {mark("ter     PathDll"), {{"ter", "C:\\DLL\\"}}},
      {mark("cue"), {{"cue", "C:\\DATOS\\cue"}}},
      {mark("cue     PathClarion"), {{"cue", "C:\\CLA\\cue"}}},
      {at("ter", 34, "x"), {{"ter", "C:\\DATOS\\ter"}}},  // column 34 is not read
      {at("ter", 36, "x"), {{"ter", "C:\\DATOS\\ter"}}},
      // A long line moves no column: what lies past column 220 is not read.
      {at("ter     PathSyf", 221, "x"), {{"ter", "C:\\SYF\\ter"}}},
      {"cuentas1", {{"cuentas1", "C:\\DATOS\\cuentas1"}}},
      {"cuentas12345", {{"cuentas1", "C:\\DATOS\\cuentas1"}}},
  };
  for (const auto& c : cases) {
    // Only CUE counts as registered, which is why a mark in column 35 removes the name from ter's
    // location but not from cue's.
    auto entry = fileModelEntry(c.line, kFileFolders, clarionFiles({"CUE"}));
    // An assertion rather than an expectation: the lines below dereference both optionals, so the
    // test must stop when only one of them holds an entry.
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.line;
    if (!entry) continue;
    EXPECT_EQ(entry->archivo, c.entry->first) << c.line;
    EXPECT_EQ(entry->ubicacion, c.entry->second) << c.line;
  }
}

TEST(FileModelLine, AsksForTheDriverByTheNameInUpperCaseAndNeverCutsTheLocation) {
  std::vector<std::string> asked;
  FileModelFolders folders = kFileFolders;
  // With the 8 characters of the name the location comes to 66, over the field's 60.
  folders.general = "C:\\" + std::string(54, 'D') + "\\";  // 58 characters
  auto entry = fileModelEntry("Cuentas1 ", folders, [&](std::string_view name) {
    // Stored as a string because the view points into a temporary of the parser that is gone once
    // the call returns.
    asked.emplace_back(name);
    return false;
  });
  ASSERT_TRUE(entry);
  EXPECT_EQ(asked, std::vector<std::string>{"CUENTAS1"});
  // Longer than the list's field and without a short form (no drive C: here): kept whole for
  // the assistant to refuse, never cut into the name of another file.
  EXPECT_EQ(entry->ubicacion, folders.general + "cuentas1");
}

TEST(ApplicationModelLine, TakesNameFolderAndFunctionAndDropsWhatHasNoFolder) {
  struct Case {
    std::string line;
    bool reinstalling;
    std::optional<std::vector<std::string>> entry;  // name, location, function
  };
  const auto line = [](std::string name, const std::string& word, const std::string& function,
                       const std::string& mark = "") {
    // Even an empty `mark` pads the line to 40 characters, so column 41 stays blank. A name may
    // have 20 characters at most, or the word would no longer start at column 21.
    return at(at(at(std::move(name), 21, word), 31, function), 41, mark);
  };
  // In the first tabbed case the tabs lead to columns 9 and 17, and four blanks put the "\" in
  // column 21. In the second, one tab leaves it in column 9, so the word is blank and names no
  // folder.
  const Case cases[] = {
      {line("progs.zip", "\\", "unzip"), false, {{"progs.zip", "C:\\APP\\", "unzip"}}},
      {line("DATOS.ZIP", "Datos", "COPY"), false, {{"datos.zip", "C:\\APP\\DAT\\", "copy"}}},
      {line("dlls.zip", "DLL", ""), false, {{"dlls.zip", "C:\\DLL\\", ""}}},
      {line("sis.zip", "zuldat", "unzip"), false, {{"sis.zip", "C:\\ZULDAT\\", "unzip"}}},
      {line("cw.zip", "CW20", "unzip"), false, {{"cw.zip", "C:\\CW20\\OBJ\\", "unzip"}}},
      {"tab.zip\t\t    \\         copy", false, {{"tab.zip", "C:\\APP\\", "copy"}}},
      {"tab.zip\t\\", false, std::nullopt},  // the word lands in the name's columns
      // A location word that names none of the five folders lists nothing.
      {line("otro.zip", "otro", "unzip"), false, std::nullopt},
      {line("nada.zip", "", "unzip"), false, std::nullopt},
      {line("!progs.zip", "\\", "unzip"), false, std::nullopt},
      {line("", "\\", "unzip"), false, std::nullopt},
      // The reinstall-skip mark counts only when reinstalling.
      {line("base.zip", "\\", "unzip", "x"), false, {{"base.zip", "C:\\APP\\", "unzip"}}},
      {line("base.zip", "\\", "unzip", "x"), true, std::nullopt},
      {line("base.zip", "\\", "unzip"), true, {{"base.zip", "C:\\APP\\", "unzip"}}},
      // The list keeps 16 characters of a name.
      {line("aplicacion_2026v.zip", "\\", "unzip"),
       false,
       {{"aplicacion_2026v", "C:\\APP\\", "unzip"}}},
      {at(line("largo.zip", "\\", "copy"), 221, "x"), false, {{"largo.zip", "C:\\APP\\", "copy"}}},
      // A name in columns 17 to 20 only is no name once the list keeps its 16 characters.
      {line(std::string(16, ' ') + "p.zip", "\\", "unzip"), false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto entry = applicationModelEntry(c.line, kApplicationFolders, c.reinstalling);
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.line;
    if (!entry) continue;
    EXPECT_EQ(entry->archivo, (*c.entry)[0]) << c.line;
    EXPECT_EQ(entry->ubicacion, (*c.entry)[1]) << c.line;
    EXPECT_EQ(entry->funcion, (*c.entry)[2]) << c.line;
  }
  ApplicationModelFolders noData = kApplicationFolders;
  noData.data = "";
  EXPECT_FALSE(applicationModelEntry(line("datos.zip", "datos", "copy"), noData, false));
}

// The same file object, list and progress record serve each reading within a test. Progress values
// pile up and are not cleared between readings, so a test compares them after its first one.
class ModelReading : public ::testing::Test {
 protected:
  std::string write(std::string_view name, std::string_view bytes) {
    temp_.write(name, bytes);
    return *toSuitePath(temp_.at(name));
  }
  // Keeps the list's own order, so a comparison checks the sorting along with the contents.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : list_.snapshot()) found.push_back(e.archivo + " " + e.ubicacion);
    return found;
  }
  // The callback holds a pointer to the fixture and must not be used after the test ends.
  ModelProgress record() {
    return [this](int percent) { progress_.push_back(percent); };
  }

  test::TempFolder temp_;
  TextFile file_;
  FileList list_;
  std::vector<int> progress_;
};

TEST_F(ModelReading, ListsEachNameOnceInNameOrderTheFirstLineWinning) {
  std::string path = write("Archivos.mdl",
                           "ter     PathSyf\r\nart\r\n! cue    PathDll\r\ncue     PathEmp\r\n"
                           "cue     PathDll\r\n\r\n");
  // A leftover entry, which must be gone afterwards: a reading replaces the list instead of adding
  // to it.
  list_.append(QbrEntry{"viejo", "", "", 0, "", ""});
  std::size_t lines =
      readFileModel(file_, path + "  ", kFileFolders, clarionFiles({}), list_, record());
  // The comment, the repeated cue and the empty line all count. With one call at the start and one
  // at the end, six lines make eight progress values.
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(names(), (std::vector<std::string>{"art C:\\DATOS\\art", "cue C:\\EMP\\cue",
                                               "ter C:\\SYF\\ter"}));
  EXPECT_EQ(suite::values().gloOuput.get(), path);
  // Fewer than 260 bytes make an estimate of no line: the bar stays at 0 throughout.
  EXPECT_EQ(progress_, std::vector<int>(8, 0));
  EXPECT_FALSE(file_.isOpen());
}

TEST_F(ModelReading, ACarriageReturnAloneEndsALineToo) {
  // The first model ends its lines with CR alone, and its last CR must not count as a fifth, empty
  // line. The second mixes all three endings and leaves its last line unended. The commented cue
  // must not claim the name ahead of the real one.
  for (const char* model : {"ter     PathSyf\rart\r! cue    PathDll\rcue     PathEmp\r",
                            "ter     PathSyf\rart\n! cue    PathDll\r\ncue     PathEmp"}) {
    std::string path = write("Archivos.mdl", model);
    EXPECT_EQ(readFileModel(file_, path, kFileFolders, clarionFiles({}), list_, record()), 4u);
    EXPECT_EQ(names(), (std::vector<std::string>{"art C:\\DATOS\\art", "cue C:\\EMP\\cue",
                                                 "ter C:\\SYF\\ter"}));
  }
}

TEST_F(ModelReading, ProgressFollowsTheEstimateFromTheFileSizeAndEndsAtZero) {
  // 10 lines of 50 bytes and 10 of 210: 2600 bytes, an estimate of 10 lines.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "a" + std::to_string(i) + std::string(46, ' ') + "\r\n";
  for (int i = 0; i < 10; ++i) text += "b" + std::to_string(i) + std::string(206, ' ') + "\r\n";
  ASSERT_EQ(text.size(), 2600u);
  std::string path = write("Archivos.mdl", text);
  EXPECT_EQ(readFileModel(file_, path, kFileFolders, clarionFiles({}), list_, record()), 20u);
  // One 0 before the first line, then 10 more for each line up to 100 at the tenth. The remaining
  // ten lines stay at 100 until the closing 0.
  std::vector<int> expected = {0};
  for (int i = 1; i <= 20; ++i) expected.push_back(std::min(i * 10, 100));
  expected.push_back(0);
  EXPECT_EQ(progress_, expected);
  EXPECT_EQ(list_.count(), 20u);
}

TEST_F(ModelReading, AModelThatCannotBeOpenedReadsAsNoLines) {
  list_.append(QbrEntry{"viejo", "", "", 0, "", ""});
  std::string missing = *toSuitePath(temp_.at("falta.mdl"));
  EXPECT_EQ(readFileModel(file_, missing, kFileFolders, clarionFiles({}), list_, record()), 0u);
  EXPECT_TRUE(list_.empty());
  // The start and end calls are made even when nothing was opened, so a window's bar is still
  // reset.
  EXPECT_EQ(progress_, (std::vector<int>{0, 0}));
  // Another open that denies writing keeps it from the reader too.
  std::string held = write("held.mdl", "ter\r\n");
  // A second text file object keeps the model open, so the reader's own open is the one refused.
  // Once it closes, the same `file_` reads the model, showing that a failed open leaves the object
  // usable.
  TextFile holder;
  ASSERT_TRUE(holder.open(held, TextFile::Access::kReadWriteDenyWrite));
  EXPECT_EQ(readFileModel(file_, held, kFileFolders, clarionFiles({}), list_, record()), 0u);
  holder.close();
  EXPECT_EQ(readFileModel(file_, held, kFileFolders, clarionFiles({}), list_, record()), 1u);
}

TEST_F(ModelReading, AnApplicationModelLeavesMarkedLinesOutWhenReinstalling) {
  // "si" starts in column 41, the first of the ten columns where any text is the mark.
  std::string path = write("DzipMdl.mdl",
                           "progs.zip           \\         unzip\r\n"
                           "extra.zip           \\         unzip     si\r\n"
                           "datos.zip           datos     copy\r\n");
  readApplicationModel(file_, path, "REINSTALACION", kApplicationFolders, list_, record());
  EXPECT_EQ(names(), (std::vector<std::string>{"datos.zip C:\\APP\\DAT\\", "progs.zip C:\\APP\\"}));
  // Any type other than the reinstallation ignores the mark, so the same model now lists extra.zip
  // as well.
  readApplicationModel(file_, path, "Instalacion", kApplicationFolders, list_, record());
  EXPECT_EQ(names(), (std::vector<std::string>{"datos.zip C:\\APP\\DAT\\", "extra.zip C:\\APP\\",
                                               "progs.zip C:\\APP\\"}));
}

}  // namespace
}  // namespace tavo::install
