/*
 * Builds control definitions and turns their nested tree into the flat, indexed list that a window
 * works with. Each builder starts from a default control, sets its kind and moves its arguments
 * in; what it does not set keeps the default. The flat list points into the definition instead of
 * copying it, so the definition must stay alive and unchanged while the list is used.
 */
#include "runtime/window_def.h"

namespace tavo::rt {

// An explicit name is returned as it is and must bring its own "?". An entry bound to "LOC:NAME"
// answers to "?LOC:NAME"; a prompt with only a text has an empty name.
std::string ControlDef::effectiveName() const {
  if (!name.empty()) return name;
  if (!variable.empty()) return "?" + variable;
  if (!list.empty()) return "?" + list;
  return {};
}

namespace {

ControlDef make(ControlKind kind) {
  ControlDef c;
  c.kind = kind;
  return c;
}

void flattenInto(const std::vector<ControlDef>& controls, int parent,
                 std::vector<FlatControl>& out) {
  for (const auto& c : controls) {
    out.push_back({&c, parent});
    // Taken before the recursion, while the control is still the last element. An index stays
    // right when `out` reallocates, which a reference would not. Parents thus always have a
    // smaller index than their children.
    int self = static_cast<int>(out.size()) - 1;
    flattenInto(c.children, self, out);
  }
}

}  // namespace

ControlDef prompt(std::string text) {
  ControlDef c = make(ControlKind::kPrompt);
  c.text = std::move(text);
  return c;
}

ControlDef entry(std::string variable, int width) {
  ControlDef c = make(ControlKind::kEntry);
  c.variable = std::move(variable);
  c.width = width;
  return c;
}

ControlDef dateEntry(std::string variable) {
  ControlDef c = entry(std::move(variable), 10);
  c.date = true;
  return c;
}

ControlDef text(std::string variable, int width) {
  ControlDef c = make(ControlKind::kText);
  c.variable = std::move(variable);
  c.width = width;
  return c;
}

ControlDef dropList(std::string variable, std::vector<std::string> items, int width) {
  ControlDef c = make(ControlKind::kDropList);
  c.variable = std::move(variable);
  c.items = std::move(items);
  c.width = width;
  return c;
}

// The list's name, not the kind, sets this apart from a drop list of fixed items: choices are then
// matched against rows and sent as row numbers.
ControlDef dropListOf(std::string list, std::vector<ColumnSpec> columns) {
  ControlDef c = make(ControlKind::kDropList);
  c.list = std::move(list);
  c.columns = std::move(columns);
  return c;
}

ControlDef check(std::string variable, std::string text) {
  ControlDef c = make(ControlKind::kCheck);
  c.variable = std::move(variable);
  c.text = std::move(text);
  return c;
}

ControlDef button(std::string name, std::string text) {
  ControlDef c = make(ControlKind::kButton);
  c.name = std::move(name);
  c.text = std::move(text);
  return c;
}

ControlDef group(std::string text, std::vector<ControlDef> children) {
  ControlDef c = make(ControlKind::kGroup);
  c.text = std::move(text);
  c.children = std::move(children);
  return c;
}

ControlDef sheet(std::string name, std::vector<ControlDef> tabs) {
  ControlDef c = make(ControlKind::kSheet);
  c.name = std::move(name);
  c.children = std::move(tabs);
  return c;
}

ControlDef tab(std::string name, std::string text, std::vector<ControlDef> children) {
  ControlDef c = make(ControlKind::kTab);
  c.name = std::move(name);
  c.text = std::move(text);
  c.children = std::move(children);
  return c;
}

ControlDef progress(std::string variable) {
  ControlDef c = make(ControlKind::kProgress);
  c.variable = std::move(variable);
  return c;
}

ControlDef list(std::string list, std::vector<ColumnSpec> columns) {
  ControlDef c = make(ControlKind::kList);
  c.list = std::move(list);
  c.columns = std::move(columns);
  return c;
}

ControlDef tree(std::string list, std::vector<ColumnSpec> columns) {
  ControlDef c = make(ControlKind::kTree);
  c.list = std::move(list);
  c.columns = std::move(columns);
  return c;
}

std::vector<FlatControl> flatten(const WindowDef& def) {
  std::vector<FlatControl> out;
  flattenInto(def.controls, -1, out);
  return out;
}

// "&Ir" gives "Ir" and "A&&B" gives "A&B"; a single "&" at the very end is dropped.
std::string withoutAccessMark(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // "&&" stands for one "&".
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace tavo::rt
