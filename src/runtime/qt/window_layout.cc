/*
 * Walks one container's children once, in definition order, and groups them into layout lines by
 * looking ahead from each prompt or input. Ordinary buttons are set aside on the way and come out
 * as one last line. Nested containers are not entered: a group or sheet is a single line here, and
 * its own children need another call with its index.
 */
#include "runtime/qt/window_layout.h"

#include <cstddef>

namespace tavo::rt::qt {

namespace {

bool isInput(ControlKind kind) {
  return kind == ControlKind::kEntry || kind == ControlKind::kDropList;
}

bool isField(ControlKind kind) {
  return isInput(kind) || kind == ControlKind::kText;
}

}  // namespace

bool isLookupButton(const ControlDef& def) {
  return def.kind == ControlKind::kButton && !def.wide && withoutAccessMark(def.text) == "...";
}

std::vector<LayoutLine> planLayout(const std::vector<FlatControl>& flat, int container) {
  std::vector<int> children;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    if (flat[i].parent == container) children.push_back(static_cast<int>(i));
  }
  auto def = [&](std::size_t position) -> const ControlDef& {
    return *flat[static_cast<std::size_t>(children[position])].def;
  };
  // The lookup buttons from `position` on; moves `position` past them.
  auto takeLookups = [&](std::size_t& position, std::vector<int>& into) {
    // Stops at the first child that is not a lookup button, so `position` may end at
    // children.size() and callers check it before calling def().
    while (position < children.size() && isLookupButton(def(position))) {
      into.push_back(children[position++]);
    }
  };

  std::vector<LayoutLine> lines;
  std::vector<int> buttons;
  std::size_t at = 0;
  while (at < children.size()) {
    const ControlDef& here = def(at);
    int index = children[at];
    if (here.kind == ControlKind::kPrompt) {
      // Looks ahead on a copy of `at`: if no field follows, the lookup buttons passed over are not
      // consumed, and the main loop meets them again and puts them in the button row.
      std::size_t next = at + 1;
      std::vector<int> before, after;
      takeLookups(next, before);
      if (next < children.size() && isField(def(next).kind)) {
        LayoutLine line;
        line.kind = LineKind::kForm;
        line.prompt = index;
        line.controls.push_back(children[next++]);
        takeLookups(next, after);
        // The field comes first whatever the definition's order: prompt, "...", date entry gives
        // the controls date entry, "...".
        line.controls.insert(line.controls.end(), before.begin(), before.end());
        line.controls.insert(line.controls.end(), after.begin(), after.end());
        lines.push_back(std::move(line));
        at = next;
      } else {
        lines.push_back({LineKind::kWhole, -1, {index}, false});
        ++at;
      }
      continue;
    }
    if (isInput(here.kind)) {
      LayoutLine line;
      line.kind = LineKind::kRow;
      line.controls.push_back(index);
      ++at;
      takeLookups(at, line.controls);
      // A check box joins a row but cannot start one; a prompt ends the row, since it begins a
      // form line of its own.
      while (at < children.size() &&
             (isInput(def(at).kind) || def(at).kind == ControlKind::kCheck)) {
        line.controls.push_back(children[at++]);
        takeLookups(at, line.controls);
      }
      lines.push_back(std::move(line));
      continue;
    }
    if (here.kind == ControlKind::kButton && !here.wide) {
      buttons.push_back(index);
      ++at;
      continue;
    }
    bool stretches = (here.kind == ControlKind::kList && !here.month) ||
                     here.kind == ControlKind::kTree || here.textView;
    lines.push_back({LineKind::kWhole, -1, {index}, stretches});
    ++at;
  }
  if (!buttons.empty()) lines.push_back({LineKind::kButtons, -1, std::move(buttons), false});
  return lines;
}

}  // namespace tavo::rt::qt
