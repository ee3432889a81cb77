/*
 * Checks the tree operations against tables written out by hand. Built holds the lists of one
 * build together with the procedures the entry check was asked about, so a test can look at the
 * result and at what was asked. The tests compare snapshots of the lists: fields and colours, the
 * effect of the switch and of refusals, the caption index, and the signs of the levels after
 * contracting and expanding.
 */
#include "tree/tree_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavo::tree {
namespace {

struct ExpectedRow {
  const char* texto;
  int level;
  const char* procedimiento;
  const char* proceso;
  const char* modulo;
};

// Spelled out again because kRows is local to its own source file, so a row changed there must be
// changed here too. The procedures are in upper case, accents included: "?Generación" becomes
// "?GENERACIÓN".
const ExpectedRow kFullTree[] = {
    {"Asistente de Configuración", -1, "ASISTENTE", "Pelux", "Asistente"},
    {"Asistentes", 2, "?ASISTENTES", "Pelux", "Asistente"},
    {"De Instalación de Archivos", 3, "TAVO:INSTARH", "Pelux", "Asistente"},
    {"De Importación Inicial", 3, "TAVO:IMPINI", "Pelux", "Asistente"},
    {"De Instalación de la Aplicación", 3, "TAVO:INSTAPL", "Pelux", "Asistente"},
    {"Manipulación de Archivos (Cfil,Cscn)", 3, "TAVO:CONVOTROS", "Pelux", "Asistente"},
    {"Generación", 2, "?GENERACIÓN", "Pelux", "Asistente"},
    {"Calendario Anual", 3, "TAVO:WINGENCPR", "Pelux", "Asistente"},
    {"Actualizar Consecutivos", 3, "TAVO:GENCNS", "Pelux", "Asistente"},
    {"Configuración", 2, "?CONFIGURACION", "Pelux", "Asistente"},
    {"Instalación de Archivos", 3, "TUSBE:BRWARH", "Pelux", "Asistente"},
    {"Ini de Instalación", 3, "TAVO:BRWINI", "Pelux", "Asistente"},
    {"Archivos del Sistema", 3, "WIRA:CONFIG", "Pelux", "Asistente"},
    {"Políticas", 3, "WIRA:BRWPLT", "Pelux", "Asistente"},
    {"Ayuda", -1, "AYUDASDELSISTEMA", "MO", "Ayuda"},
    {"Registro", 2, "KOP:BRWTHY", "MO", "Ayuda"},
    {"Buscar Ayuda sobre...", 2, "KOP:TREEAYUDA", "MO", "Ayuda"},
    {"Generar Ayuda sobre...", 2, "KOP:GENAYUDA", "MO", "Ayuda"},
};

struct Built {
  TreeList tree;
  CaptionIndex index;
  std::vector<std::string> asked;  // what the entry check was asked, in order
};

// Builds with the switch, allowing every help procedure but those in `refused`.
void build(Built& b, std::string_view entrySwitch, const std::set<std::string>& refused = {}) {
  // refused is copied into the check, while b is held by reference because the calls must be
  // recorded in the caller's asked.
  buildTree(b.tree, b.index, entrySwitch, [&b, refused](std::string_view procedure) {
    b.asked.emplace_back(procedure);
    return !refused.count(std::string(procedure));
  });
}

std::vector<std::string> captions(const TreeList& tree) {
  std::vector<std::string> out;
  for (const auto& row : tree.snapshot()) out.push_back(row.texto);
  return out;
}

// The sign is kept, so a contracted row shows as a negative number.
std::vector<int> levels(const TreeList& tree) {
  std::vector<int> out;
  for (const auto& row : tree.snapshot()) out.push_back(row.level);
  return out;
}

TEST(TreeModel, BuildsEveryRowWithItsFieldsNumberAndColours) {
  Built b;
  // All four help rows are refused, yet all eighteen rows must come out, because an empty switch
  // leaves the check unused.
  build(b, "", {"AYUDASDELSISTEMA", "KOP:BRWTHY", "KOP:TREEAYUDA", "KOP:GENAYUDA"});
  EXPECT_TRUE(b.asked.empty()) << "without the switch nobody is asked";
  auto rows = b.tree.snapshot();
  // Stops the test on a wrong count, since the loop uses i to index kFullTree as well.
  ASSERT_EQ(rows.size(), std::size(kFullTree));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto& want = kFullTree[i];
    SCOPED_TRACE(want.texto);
    EXPECT_EQ(row.texto, want.texto);
    EXPECT_EQ(row.level, want.level);
    EXPECT_EQ(row.procedimiento, want.procedimiento);
    EXPECT_EQ(row.proceso, want.proceso);
    EXPECT_EQ(row.modulo, want.modulo);
    char orden[24];
    // i counts from 0 and the numbers from 1, so the first row expects "001".
    std::snprintf(orden, sizeof orden, "%03zu", i + 1);
    EXPECT_EQ(row.orden, orden);
    EXPECT_EQ(row.icono, 0);
    EXPECT_EQ(row.boton, 0);
    EXPECT_EQ(row.normalBg, -1);
    EXPECT_EQ(row.selectedBg, 65535);  // yellow behind every selected row
    switch (want.level) {
      case 2:  // magenta
        EXPECT_EQ(row.normalFg, 16711935);
        EXPECT_EQ(row.selectedFg, 16711935);
        break;
      case 3:  // maroon
        // 128 is 0x000080: only the red byte is set.
        EXPECT_EQ(row.normalFg, 128);
        EXPECT_EQ(row.selectedFg, 128);
        break;
      default:  // the roots: the control's colour, black when selected
        EXPECT_EQ(row.normalFg, -1);
        EXPECT_EQ(row.selectedFg, 0);
        break;
    }
  }
}

TEST(TreeModel, TheEntryCheckDecidesOnlyTheHelpRowsAndOnlyWithSwitchOne) {
  struct Case {
    const char* what;
    const char* entrySwitch;
    std::set<std::string> refused;
    std::vector<std::string> captionsAfterPoliticas;
    std::vector<int> levelsAfterPoliticas;
  };
  // Each case lists just what should follow "Políticas", the last of the fourteen unchecked rows.
  // "11" is there to show that the switch must equal "1" and not merely start with it.
  const Case cases[] = {
      {"switch 1, all allowed",
       "1",
       {},
       {"Ayuda", "Registro", "Buscar Ayuda sobre...", "Generar Ayuda sobre..."},
       {-1, 2, 2, 2}},
      // The tools follow "Políticas" at depth 2: siblings of "Configuración".
      {"switch 1, the root refused",
       "1",
       {"AYUDASDELSISTEMA"},
       {"Registro", "Buscar Ayuda sobre...", "Generar Ayuda sobre..."},
       {2, 2, 2}},
      {"switch 1, all refused",
       "1",
       {"AYUDASDELSISTEMA", "KOP:BRWTHY", "KOP:TREEAYUDA", "KOP:GENAYUDA"},
       {},
       {}},
      {"switch 1, one tool refused",
       "1",
       {"KOP:TREEAYUDA"},
       {"Ayuda", "Registro", "Generar Ayuda sobre..."},
       {-1, 2, 2}},
      {"switch 0, all refused",
       "0",
       {"AYUDASDELSISTEMA", "KOP:BRWTHY", "KOP:TREEAYUDA", "KOP:GENAYUDA"},
       {"Ayuda", "Registro", "Buscar Ayuda sobre...", "Generar Ayuda sobre..."},
       {-1, 2, 2, 2}},
      {"switch 11 is not 1",
       "11",
       {"AYUDASDELSISTEMA"},
       {"Ayuda", "Registro", "Buscar Ayuda sobre...", "Generar Ayuda sobre..."},
       {-1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lists of its own for each case: a second build into the same tree would add its rows after
    // the first.
    Built b;
    build(b, c.entrySwitch, c.refused);
    auto rows = b.tree.snapshot();
    // The 14 assistants' rows are there whatever is refused; with one tool refused, three help
    // rows follow and the count is 17.
    ASSERT_EQ(rows.size(), 14 + c.captionsAfterPoliticas.size());
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(rows[i].texto, kFullTree[i].texto);
    for (std::size_t i = 0; i < c.captionsAfterPoliticas.size(); ++i) {
      EXPECT_EQ(rows[14 + i].texto, c.captionsAfterPoliticas[i]);
      EXPECT_EQ(rows[14 + i].level, c.levelsAfterPoliticas[i]);
    }
    // Numbered as added, so no gap and the last number is the count.
    char last[24];
    std::snprintf(last, sizeof last, "%03zu", rows.size());
    EXPECT_EQ(rows.back().orden, last);
    // No two captions in the table are equal, so the index has one entry for each row.
    EXPECT_EQ(b.index.count(), rows.size());
    // The assistants' rows are never checked; the help rows are, in order, with their names.
    if (std::string(c.entrySwitch) == "1") {
      // All four are asked about whatever the answers, so a refused root does not spare its tools
      // the question.
      EXPECT_EQ(b.asked, (std::vector<std::string>{"AYUDASDELSISTEMA", "KOP:BRWTHY",
                                                   "KOP:TREEAYUDA", "KOP:GENAYUDA"}));
    } else {
      EXPECT_TRUE(b.asked.empty());
    }
  }
}

TEST(TreeModel, TheCaptionIndexHoldsEachCaptionOnceInSpanishOrder) {
  Built b;
  // A stale entry, which the build must clear; it is absent from the list expected below.
  b.index.append(QlistEntry{"left from before"});
  build(b, "");
  std::vector<std::string> index;
  for (const auto& e : b.index.snapshot()) index.push_back(e.texto);
  // A blank sorts before letters, so "Asistente de Configuración" comes before "Asistentes";
  // "Generación" precedes "Generar Ayuda sobre..." because c comes before r.
  EXPECT_EQ(index, (std::vector<std::string>{
                       "Actualizar Consecutivos",
                       "Archivos del Sistema",
                       "Asistente de Configuración",
                       "Asistentes",
                       "Ayuda",
                       "Buscar Ayuda sobre...",
                       "Calendario Anual",
                       "Configuración",
                       "De Importación Inicial",
                       "De Instalación de Archivos",
                       "De Instalación de la Aplicación",
                       "Generación",
                       "Generar Ayuda sobre...",
                       "Ini de Instalación",
                       "Instalación de Archivos",
                       "Manipulación de Archivos (Cfil,Cscn)",
                       "Políticas",
                       "Registro",
                   }));
}

TEST(TreeModel, ContractAllContractsExactlyTheRowsWithChildrenAndExpandAllUndoesIt) {
  Built full;
  build(full, "");
  // The roots are built at -1, so expanding first gives a known start with every level positive.
  expandAll(full.tree);
  EXPECT_EQ(levels(full.tree),
            (std::vector<int>{1, 2, 3, 3, 3, 3, 2, 3, 3, 2, 3, 3, 3, 3, 1, 2, 2, 2}));
  contractAll(full.tree);
  // Only rows followed by a deeper one turn negative: the first root, its three groups at depth 2
  // and "Ayuda".
  EXPECT_EQ(levels(full.tree),
            (std::vector<int>{-1, -2, 3, 3, 3, 3, -2, 3, 3, -2, 3, 3, 3, 3, -1, 2, 2, 2}));
  contractAll(full.tree);  // the sign is worked out afresh, not flipped
  EXPECT_EQ(levels(full.tree)[0], -1);
  expandAll(full.tree);
  EXPECT_EQ(levels(full.tree),
            (std::vector<int>{1, 2, 3, 3, 3, 3, 2, 3, 3, 2, 3, 3, 3, 3, 1, 2, 2, 2}));

  // Without the help root its tools have no parent row of their own, and nothing below them.
  Built partial;
  build(partial, "1", {"AYUDASDELSISTEMA"});
  contractAll(partial.tree);
  // "Políticas" at 3 is now followed by "Registro" at 2, so it stays positive, and the tools keep
  // level 2 as no deeper row follows them.
  EXPECT_EQ(levels(partial.tree),
            (std::vector<int>{-1, -2, 3, 3, 3, 3, -2, 3, 3, -2, 3, 3, 3, 3, 2, 2, 2}));
  EXPECT_EQ(captions(partial.tree).back(), "Generar Ayuda sobre...");
}

}  // namespace
}  // namespace tavo::tree
