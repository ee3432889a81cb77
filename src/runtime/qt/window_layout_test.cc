/*
 * Checks the layout plan by turning each line into a short text and comparing the whole list, so a
 * wrong kind, order or stretch shows up as a readable difference. Each test builds a window
 * definition, flattens it and plans either the window itself or one container inside it. The
 * container is given by its index in the flattened definition, so adding or moving controls in a
 * test's definition can change the number it must pass.
 */
#include "runtime/qt/window_layout.h"

#include <gtest/gtest.h>

namespace tavo::rt::qt {
namespace {

// A line as text: "form P: F L", "row: A B", "whole: X*" (* stretches), "buttons: A B".
std::string describe(const std::vector<FlatControl>& flat, const LayoutLine& line) {
  // Prompts in these tests have no name of their own and appear by their text without its access
  // mark.
  auto name = [&](int i) {
    const ControlDef& d = *flat[static_cast<std::size_t>(i)].def;
    return d.effectiveName().empty() ? withoutAccessMark(d.text) : d.effectiveName();
  };
  std::string out;
  switch (line.kind) {
    case LineKind::kForm:
      // The colon is added to the prompt's own text, so "Modelo :" reads "form Modelo ::" in the
      // expectations.
      out = "form " + name(line.prompt) + ":";
      break;
    case LineKind::kRow:
      out = "row:";
      break;
    case LineKind::kWhole:
      out = "whole:";
      break;
    case LineKind::kButtons:
      out = "buttons:";
      break;
  }
  for (int i : line.controls) out += " " + name(i);
  if (line.stretches) out += "*";
  return out;
}

std::vector<std::string> plan(const WindowDef& def, int container = -1) {
  auto flat = flatten(def);
  std::vector<std::string> lines;
  for (const auto& line : planLayout(flat, container)) lines.push_back(describe(flat, line));
  return lines;
}

// The three prompts cover a lookup button after the field, one before it and none at all.
// "Aceptar" directly follows the last field but stays out of its line, because its text is not
// "...".
TEST(WindowLayout, PromptsSitBesideTheirFieldsWithTheLookupAfterTheField) {
  WindowDef def{"t",
                "",
                0,
                0,
                "",
                {prompt("Modelo :"), entry("GLO:MODELO", 60), button("?LookupFile", "..."),
                 prompt("Inicial :"), button("?BtnFchIni", "..."), dateEntry("LOC:FCHINI"),
                 prompt("Entrada :"), entry("QTX:LINE", 255), button("?Button2", "Aceptar"),
                 button("?Close", "Cancelar")}};
  EXPECT_EQ(plan(def), (std::vector<std::string>{
                           "form Modelo :: ?GLO:MODELO ?LookupFile",
                           "form Inicial :: ?LOC:FCHINI ?BtnFchIni",
                           "form Entrada :: ?QTX:LINE",
                           "buttons: ?Button2 ?Close",
                       }));
}

TEST(WindowLayout, TheTreesSearchLineAndItsButtons) {
  WindowDef def{"t",
                "",
                0,
                0,
                "",
                {sheet("?SHEET1",
                       {tab("?TAB1", "",
                            {entry("LOC:FIND", 255), dropListOf("QLIST", {{"", 400}}),
                             check("LOC:EXACT", "Exactamente"), button("?BUTTON8", "Contraer Todo"),
                             button("?BUTTON7", "&Expandir Todo"),
                             button("?BUTTON4", "").withIcon("subir1.ico")})}),
                 button("?BUTTON1", "Definidos por Usuario").wideControl(),
                 tree("QPRC", {{"", 88}}).named("?LIST1")}};
  EXPECT_EQ(plan(def),
            (std::vector<std::string>{"whole: ?SHEET1", "whole: ?BUTTON1", "whole: ?LIST1*"}));
  // Index 1 is the tab: the sheet is 0 and its tab comes right after it. The check box joins the
  // row that the entry started, and the tab's buttons form their own last line, apart from the
  // window's wide button.
  EXPECT_EQ(plan(def, 1), (std::vector<std::string>{"row: ?LOC:FIND ?QLIST ?LOC:EXACT",
                                                    "buttons: ?BUTTON8 ?BUTTON7 ?BUTTON4"}));
}

TEST(WindowLayout, ButtonsGatherAtTheEndAndOtherControlsKeepTheirOrder) {
  WindowDef def{"t",
                "",
                0,
                0,
                "",
                {text("GLO:PTHTAO", 60), check("LOC:BORRA", "Borra"), check("LOC:OTRO", "Otro"),
                 list("QBR", {{"Archivo", 16}}).withMarks(), button("?Button1", "Desmarcar"),
                 progress("GLO:TREG"), button("?Close", "Salir"),
                 group("Grupo", {prompt("Datos :"), entry("LOC:DATOS", 60)}).named("?Group1"),
                 prompt("Solo")}};
  // With no input before them, the two check boxes take a line each. "Solo" has no field after it
  // and stands alone, while ?Button1, defined in the middle, moves to the end beside ?Close.
  EXPECT_EQ(plan(def),
            (std::vector<std::string>{"whole: ?GLO:PTHTAO", "whole: ?LOC:BORRA", "whole: ?LOC:OTRO",
                                      "whole: ?QBR*", "whole: ?GLO:TREG", "whole: ?Group1",
                                      "whole: Solo", "buttons: ?Button1 ?Close"}));
  // The group is the eighth control of the window, and nothing before it has children, so its
  // index is 7.
  EXPECT_EQ(plan(def, 7), (std::vector<std::string>{"form Datos :: ?LOC:DATOS"}));
}

}  // namespace
}  // namespace tavo::rt::qt
