/*
 * Fills the assistants tree from a fixed table and marks its rows contracted or expanded by the
 * sign of their level. buildTree works in two passes: the first appends the rows the user may see,
 * the second numbers and colours them and gathers their captions into the sorted index.
 * contractAll and expandAll rewrite levels only, so numbers, colours and index stay as built.
 */
#include "tree/tree_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fixed_text.h"
#include "tree/caption_order.h"

namespace tavo::tree {

namespace {

// Colours are 0x00BBGGRR; -1 is the tree control's default colour.
constexpr std::int32_t kDefaultColour = -1;
// Red is the lowest byte: kMaroon, 0x80, is red alone, and kYellow, 0x00FFFF, is full green and
// red.
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kMagenta = 0xFF00FF;
constexpr std::int32_t kMaroon = 0x000080;
constexpr std::int32_t kYellow = 0x00FFFF;

struct TreeRow {
  const char* texto;
  int depth;  // as added: the roots come contracted
  const char* procedimiento;
  const char* proceso;
  const char* modulo;
  bool entryChecked;  // a help row, shown only to users allowed its procedure
};

// The order matters: a row's children are the deeper rows right after it, and contractAll looks no
// further than the next row.
constexpr TreeRow kRows[] = {
    {"Asistente de Configuración", -1, "Asistente", "Pelux", "Asistente", false},
    {"Asistentes", 2, "?Asistentes", "Pelux", "Asistente", false},
    {"De Instalación de Archivos", 3, "Tavo:InstARH", "Pelux", "Asistente", false},
    {"De Importación Inicial", 3, "Tavo:ImpIni", "Pelux", "Asistente", false},
    {"De Instalación de la Aplicación", 3, "Tavo:InstAPL", "Pelux", "Asistente", false},
    {"Manipulación de Archivos (Cfil,Cscn)", 3, "Tavo:CONVotros", "Pelux", "Asistente", false},
    {"Generación", 2, "?Generación", "Pelux", "Asistente", false},
    {"Calendario Anual", 3, "Tavo:WinGenCPR", "Pelux", "Asistente", false},
    {"Actualizar Consecutivos", 3, "Tavo:GenCNS", "Pelux", "Asistente", false},
    {"Configuración", 2, "?Configuracion", "Pelux", "Asistente", false},
    {"Instalación de Archivos", 3, "tusbe:BrwARH", "Pelux", "Asistente", false},
    {"Ini de Instalación", 3, "Tavo:BrwINI", "Pelux", "Asistente", false},
    {"Archivos del Sistema", 3, "Wira:Config", "Pelux", "Asistente", false},
    {"Políticas", 3, "Wira:BrwPLT", "Pelux", "Asistente", false},
    {"Ayuda", -1, "AyudasdelSistema", "MO", "Ayuda", true},
    {"Registro", 2, "Kop:BrwTHY", "MO", "Ayuda", true},
    {"Buscar Ayuda sobre...", 2, "Kop:TreeAyuda", "MO", "Ayuda", true},
    {"Generar Ayuda sobre...", 2, "Kop:GenAyuda", "MO", "Ayuda", true},
};

}  // namespace

int longestCaption() {
  int longest = 0;
  for (const TreeRow& row : kRows) {
    int characters = 0;
    // Counts each byte that does not continue a character, so "Políticas", ten bytes long, gives
    // 9.
    for (const char* c = row.texto; *c != '\0'; ++c) {
      if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes
    }
    longest = std::max(longest, characters);
  }
  return longest;
}

namespace {

// The colours follow the depth a row has when the tree is built, and stay.
void paint(QprcEntry& row) {
  row.normalBg = kDefaultColour;
  row.selectedBg = kYellow;
  // The sign counts here: a root's -1 takes the default colours, and so would a -2 left by
  // contractAll, losing its magenta.
  switch (row.level) {
    case 2:
      row.normalFg = row.selectedFg = kMagenta;
      break;
    case 3:
      row.normalFg = row.selectedFg = kMaroon;
      break;
    default:
      row.normalFg = kDefaultColour;
      row.selectedFg = kBlack;
      break;
  }
}

std::string threeDigits(std::size_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03zu", n);
  return fit(digits, 3);
}

}  // namespace

void buildTree(TreeList& tree, CaptionIndex& index, std::string_view entrySwitch,
               const EntryCheck& allowed) {
  bool checking = entrySwitch == "1";
  for (const TreeRow& r : kRows) {
    QprcEntry row;
    row.texto = fit(r.texto, 100);
    row.level = r.depth;
    row.procedimiento = fit(upper(r.procedimiento), 255);
    row.proceso = fit(r.proceso, 30);
    row.modulo = fit(r.modulo, 30);
    // The order of the tests keeps allowed from being called for the assistants' rows or with the
    // switch off.
    if (r.entryChecked && checking && !allowed(rtrim(row.procedimiento))) continue;
    tree.append(std::move(row));
  }
  index.clear();
  std::size_t count = tree.count();
  // A second pass, since positions are final only once the refused rows are out; they start at 1.
  for (std::size_t n = 1; n <= count; ++n) {
    auto row = tree.get(n);
    if (!row) break;
    row->orden = threeDigits(n);
    paint(*row);
    // Copied, not moved: the index step below still reads row->texto.
    tree.put(n, *row);
    if (!index.find([&](const QlistEntry& e) { return e.texto == row->texto; })) {
      index.insertSorted(QlistEntry{row->texto}, [](const QlistEntry& a, const QlistEntry& b) {
        return captionBefore(a.texto, b.texto);
      });
    }
  }
}

void contractAll(TreeList& tree) {
  std::size_t count = tree.count();
  for (std::size_t i = 1; i <= count; ++i) {
    auto row = tree.get(i);
    if (!row) break;
    int next = 0;
    // The last row has no row after it, so next stays 0 and it ends expanded.
    if (i < count) tree.read(i + 1, [&](const QprcEntry& e) { next = std::abs(e.level); });
    int depth = std::abs(row->level);
    // "Asistentes" at 2 before a 3 becomes -2; "Políticas" at 3 before "Ayuda" at 1 stays 3. Both
    // depths are absolute, so a second call gives the same signs.
    row->level = depth < next ? -depth : depth;
    tree.put(i, std::move(*row));
  }
}

void expandAll(TreeList& tree) {
  tree.forEach([](QprcEntry& row) { row.level = std::abs(row.level); });
}

}  // namespace tavo::tree
