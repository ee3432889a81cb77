// The assistants tree as a list: its eighteen rows (the module's assistants and tools under
// "Asistente de Configuración", the suite's help tools under "Ayuda"), the help rows' entry check,
// the row colours, the caption index, and contracting and expanding every group.
//
// Each operation works on the lists it is given and on nothing else; the window calls them on its
// own thread.
#pragma once

#include <functional>
#include <string_view>

#include "tree/tree_list.h"

namespace tavo::tree {

// Whether the user may see a help row, given the row's procedure name (upper case, no trailing
// blanks).
using EntryCheck = std::function<bool(std::string_view procedure)>;

// Appends the rows to `tree` (which the window has emptied), numbers and colours them by their
// depth (the roots come contracted), and refills `index` with each distinct caption once, in
// caption order. The help rows go through `allowed` only when `entrySwitch` is "1"; a row left
// out leaves no gap in the numbering of QPRC:ORDEN.
void buildTree(TreeList& tree, CaptionIndex& index, std::string_view entrySwitch,
               const EntryCheck& allowed);

// The characters of the longest caption a tree row can have.
int longestCaption();

// Contracts exactly the rows that have rows below them, expands every other.
void contractAll(TreeList& tree);

// Expands every row.
void expandAll(TreeList& tree);

}  // namespace tavo::tree
