/*
 * Renders database tables and files as named strings, so that states taken in different folders
 * compare with plain equality. suiteState fills the map, passing what it reads through
 * withoutFolder, and mixedParts then sets such a map against two others to find the parts that
 * match neither. temporariesLeft stands apart: it judges by file names alone and opens nothing.
 */
#include "tests/support/suite_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace tavo::test {
namespace {

std::string rowsOf(sqlite3* db, const std::string& table) {
  std::vector<std::string> rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &statement, nullptr) !=
      SQLITE_OK) {
    // A table that cannot be read still gives a string, so it shows up in the comparison as a
    // difference from one that can.
    return "(no se puede leer " + table + ")";
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  // A SELECT without ORDER BY promises no order, so equal tables could otherwise compare as
  // different.
  std::sort(rows.begin(), rows.end());
  std::string all;
  for (const auto& r : rows) all += r + "\n";
  return all;
}

// The folder's own path, as the suite writes it ("Z:\\tmp\\tavo-test-...") or natively, made
// "<suite>", so that states of different folders compare.
std::string withoutFolder(std::string text, const std::string& folder) {
  std::string suiteForm = "Z:" + folder;
  for (auto& c : suiteForm) c = c == '/' ? '\\' : c;
  for (const std::string& form : {suiteForm, folder}) {
    // The loop ends because "<suite>" contains neither form of the path.
    for (std::size_t at; (at = text.find(form)) != std::string::npos;) {
      text.replace(at, form.size(), "<suite>");
    }
  }
  return text;
}

}  // namespace

SuiteState suiteState(const TempFolder& folder, const std::vector<std::string>& tables,
                      const std::vector<std::string>& files, bool& whole) {
  SuiteState state;
  whole = true;
  if (!tables.empty()) {
    sqlite3* db = nullptr;
    // Opened for writing so that SQLite can roll back a journal a killed step left; without the
    // create flag a missing database is not made.
    sqlite3_open_v2(folder.at("suite.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const auto& table : tables) {
      state["table " + table] = withoutFolder(rowsOf(db, table), folder.path());
    }
    whole = rowsOf(db, "pragma_integrity_check") == "ok|\n";
    sqlite3_close(db);
  }
  for (const auto& file : files) {
    state["file " + file] =
        folder.exists(file) ? withoutFolder(folder.read(file), folder.path()) : "";
  }
  return state;
}

std::vector<std::string> mixedParts(const SuiteState& state, const SuiteState& before,
                                    const SuiteState& after) {
  std::vector<std::string> mixed;
  for (const auto& [part, content] : state) {
    // `at` throws on an unknown name, so both reference states must hold every part that `state`
    // has.
    if (content != before.at(part) && content != after.at(part)) mixed.push_back(part);
  }
  return mixed;
}

std::vector<std::string> temporariesLeft(const TempFolder& folder) {
  static const std::regex temporary(
      R"(\..+\.[A-Za-z0-9]{6}|suite\.db-journal|suite\.db\.[a-z]+-staging-[0-9]+(-journal)?)");
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, temporary)) found.push_back(name);
  }
  return found;
}

}  // namespace tavo::test
