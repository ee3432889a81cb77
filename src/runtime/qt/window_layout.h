// How a window's controls are arranged, derived from its definition alone, so that every window
// of the suite gets the same tidy shape without being drawn by hand:
//
// - a prompt sits beside the field that follows it, with the field's lookup buttons ("...")
//   after the field, whichever side of it the definition puts them;
// - a field without a prompt starts a line, and the fields and check boxes right after it join
//   that line (a search box, its index and its "exact" box);
// - texts, check boxes, groups, sheets, progress bars, lists and trees each take a line of their
//   own, and lists, trees and text views take the height left over (a month's grid keeps its
//   size);
// - a button that spans the window keeps its place; every other button of the container goes
//   into one row at the container's end, in the definition's order.
#pragma once

#include <vector>

#include "runtime/window_def.h"

namespace tavo::rt::qt {

enum class LineKind {
  kForm,     // a prompt, then its field and lookup buttons
  kRow,      // controls side by side
  kWhole,    // one control across the container
  kButtons,  // the container's command buttons
};

struct LayoutLine {
  LineKind kind = LineKind::kWhole;
  int prompt = -1;            // kForm: the prompt
  std::vector<int> controls;  // indices into the flattened definition
  bool stretches = false;     // takes the height left over
};

// The lines of the children of `container` (-1: the window itself), by indices of `flat`.
std::vector<LayoutLine> planLayout(const std::vector<FlatControl>& flat, int container);

// A button that picks a value for the field beside it ("...").
bool isLookupButton(const ControlDef& def);

}  // namespace tavo::rt::qt
