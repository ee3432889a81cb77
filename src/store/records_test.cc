/*
 * Checks the table descriptions made from the record layouts against two outside expectations. One
 * test fixes the few byte positions and neighbouring fields that other programs depend on. The
 * other rebuilds, from each table's columns and key, the text that docs/data-files.md should
 * contain and searches for it. No database is opened, so a failure points at a layout or at the
 * document.
 */
#include "store/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "store/database.h"

namespace tavo::store {
namespace {

// Throws for an unknown name, so a renamed column fails the test instead of reading past the end.
const ColumnDef& column(const TableDef& table, const std::string& name) {
  std::size_t index = table.columnIndex(name);
  if (index == table.columns.size()) throw std::out_of_range("no column " + name);
  return table.columns[index];
}

// Places in the record layouts that other programs point at by position.
TEST(RecordLayout, FieldsLieWhereTheSuitePointsAtThem) {
  const TableDef& mch = layoutOf<MchRecord>().table();
  EXPECT_EQ(column(mch, "consecutivo").offset, 133);
  EXPECT_EQ(column(mch, "consecutivo").width, 20);
  EXPECT_EQ(mch.columns.front().name, "compania");
  EXPECT_EQ(mch.columns[mch.key.front()].name, "compania");

  const TableDef& emp = layoutOf<EmpRecord>().table();
  // If the name is missing this is columns.size(), and at() below throws.
  std::size_t salary = emp.columnIndex("f_ult_salar");
  EXPECT_EQ(emp.columns.at(salary + 1).name, "ind_ult_salar");
  EXPECT_EQ(emp.columns.at(salary + 1).width, 1);
  std::size_t fund = emp.columnIndex("cdg_ccf");
  EXPECT_EQ(emp.columns.at(fund + 1).name, "fondo");
  EXPECT_EQ(emp.columns.at(fund + 1).width, 20);

  const TableDef& cat = layoutOf<CatRecord>().table();
  EXPECT_EQ(column(cat, "impuesto").offset, 1);
  EXPECT_EQ(column(cat, "impuesto").width, 4);
  EXPECT_EQ(column(cat, "fch_presenta").offset, column(cat, "fch_final").offset + 4);
  EXPECT_EQ(column(cat, "fch_pago").offset, column(cat, "fch_presenta").offset + 4);
}

// Finds the document relative to this source file. A file that cannot be opened gives an empty
// string, which the caller checks for.
std::string documentation() {
  std::filesystem::path doc =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "docs" / "data-files.md";
  std::ifstream in(doc);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* typeName(ColumnType type) {
  switch (type) {
    case ColumnType::kText:
      return "text";
    case ColumnType::kInteger:
      return "integer";
    case ColumnType::kReal:
      return "real";
    case ColumnType::kDate:
      return "date";
  }
  // Matches no documented row, so a new column type fails the test until it is named above.
  return "?";
}

// docs/data-files.md is the interface outside tools work from: every table, column, type,
// width, place in the layout and key as the store has them, in record order.
TEST(RecordLayout, TheDocumentationDescribesEveryTableAsItIs) {
  const std::string doc = documentation();
  ASSERT_FALSE(doc.empty()) << "docs/data-files.md not found";
  std::set<std::string> documented;
  for (std::size_t at = doc.find("\n### `"); at != std::string::npos;
       at = doc.find("\n### `", at + 1)) {
    // The heading mark is 6 characters long, so the table's name starts at at + 6 and runs to the
    // closing backquote.
    documented.insert(doc.substr(at + 6, doc.find('`', at + 6) - at - 6));
  }
  std::set<std::string> tables;
  for (const TableDef* table : suiteTables()) {
    SCOPED_TRACE(table->name);
    tables.insert(table->name);
    std::size_t begin = doc.find("\n### `" + table->name + "`");
    ASSERT_NE(begin, std::string::npos);
    // Without a later heading this is npos, and substr then runs to the end of the document.
    std::size_t end = doc.find("\n##", begin + 1);
    std::string section = doc.substr(begin, end - begin);

    std::size_t at = 0;
    for (const ColumnDef& c : table->columns) {
      // For example "| `ubicacion` | text | 192 | 38-229 |", the last byte being 38 + 192 - 1.
      std::string row = "\n| `" + c.name + "` | " + typeName(c.type) + " | " +
                        std::to_string(c.width) + " | " + std::to_string(c.offset) + "-" +
                        std::to_string(c.offset + c.width - 1) + " |";
      std::size_t found = section.find(row, at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order:" << row;
      // The next search starts after this match, which enforces record order; a missing row leaves
      // the start where it was.
      if (found != std::string::npos) at = found + 1;
    }
    // Counting the rows catches documented columns that the table does not have.
    std::size_t rows = 0;
    for (std::size_t r = section.find("\n| `"); r != std::string::npos;
         r = section.find("\n| `", r + 1)) {
      ++rows;
    }
    EXPECT_EQ(rows, table->columns.size());

    std::string key = "Key `" + table->keyName + "`: ";
    for (std::size_t j = 0; j < table->key.size(); ++j) {
      key += (j > 0 ? ", `" : "`") + table->columns[table->key[j]].name + "`";
    }
    EXPECT_NE(section.find(key + "."), std::string::npos) << key;
  }
  // Equality works both ways: a documented table that the suite lacks fails too.
  EXPECT_EQ(documented, tables);
}

}  // namespace
}  // namespace tavo::store
