// Declarative window definitions. Every window is described once, here in data, and both window
// backends build their windows from the same definition: no window is drawn by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo::rt {

enum class ControlKind {
  kPrompt,    // a label before a field
  kEntry,     // a text entry bound to a variable
  kText,      // display-only text bound to a variable
  kDropList,  // a drop-down list: fixed items, or the rows of a bound list
  kCheck,     // a check box bound to a variable holding "1" or "0"
  kButton,
  kGroup,  // a titled frame around its children
  kSheet,  // a sheet of tabs; its children are tabs
  kTab,
  kProgress,  // a progress bar bound to a variable, 0 to 100
  kList,      // a list bound to a list source, with columns and optionally marks
  kTree,      // a tree list bound to a list source whose rows carry levels
};

struct ColumnSpec {
  std::string heading;
  int width = 0;  // characters
};

struct ControlDef {
  ControlKind kind = ControlKind::kPrompt;
  std::string name;                  // "?Button4"; empty: "?" + variable, or "?" + list
  std::string text;                  // caption, button text, prompt text ("&" marks the access key)
  std::string tip;                   // tooltip
  std::string variable;              // bound variable ("GLO:TIPOARH")
  std::string list;                  // bound list ("QBR")
  int width = 0;                     // picture width in characters, for entries and texts
  std::vector<std::string> items;    // fixed items of a drop list
  std::vector<ColumnSpec> columns;   // list and tree columns
  bool marks = false;                // the list keeps a mark per row
  bool date = false;                 // an entry or text that shows a date variable
  std::string icon;                  // icon file of a button ("subir1.ico")
  std::string cursor;                // mouse cursor file ("mano.cur")
  std::string font;                  // font of the control ("Arial")
  bool wide = false;                 // the control spans the window's width
  int shown = 0;                     // an entry shows at least this many characters at once
  bool textView = false;             // a text of several lines, shown in a scrolling view
  bool month = false;                // a list of the days of one month (kWeekdayNames)
  std::vector<ControlDef> children;  // of groups, sheets and tabs

  // The name the control answers to.
  std::string effectiveName() const;

  // Builder steps, so that definitions read as a list of controls.
  ControlDef&& named(std::string n) && {
    name = std::move(n);
    return std::move(*this);
  }
  ControlDef&& tipped(std::string t) && {
    tip = std::move(t);
    return std::move(*this);
  }
  ControlDef&& wideControl() && {
    wide = true;
    return std::move(*this);
  }
  ControlDef&& withIcon(std::string i) && {
    icon = std::move(i);
    return std::move(*this);
  }
  ControlDef&& withCursor(std::string c) && {
    cursor = std::move(c);
    return std::move(*this);
  }
  ControlDef&& withFont(std::string f) && {
    font = std::move(f);
    return std::move(*this);
  }
  ControlDef&& showing(int characters) && {
    shown = characters;
    return std::move(*this);
  }
  ControlDef&& asTextView() && {
    textView = true;
    return std::move(*this);
  }
  ControlDef&& asMonth() && {
    month = true;
    return std::move(*this);
  }
  ControlDef&& withMarks() && {
    marks = true;
    return std::move(*this);
  }
  ControlDef&& holding(std::vector<ControlDef> c) && {
    children = std::move(c);
    return std::move(*this);
  }
};

// A month list's rows, one a day in order: the day's number, then its weekday by these names
// (Monday first). A window with real widgets shows it as a month's grid.
inline constexpr const char* kWeekdayNames[] = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                                "Viernes", "Sábado", "Domingo"};

ControlDef prompt(std::string text);
ControlDef entry(std::string variable, int width);
ControlDef dateEntry(std::string variable);
ControlDef text(std::string variable, int width);
ControlDef dropList(std::string variable, std::vector<std::string> items, int width);
ControlDef dropListOf(std::string list, std::vector<ColumnSpec> columns);
ControlDef check(std::string variable, std::string text);
ControlDef button(std::string name, std::string text);
ControlDef group(std::string text, std::vector<ControlDef> children);
ControlDef sheet(std::string name, std::vector<ControlDef> tabs);
ControlDef tab(std::string name, std::string text, std::vector<ControlDef> children);
ControlDef progress(std::string variable);
ControlDef list(std::string list, std::vector<ColumnSpec> columns);
ControlDef tree(std::string list, std::vector<ColumnSpec> columns);

struct WindowDef {
  std::string name;  // "tavo$tavo005"
  std::string caption;
  int width = 0;  // dialog units, a hint for the layout
  int height = 0;
  std::string font;  // "MS Sans Serif"
  std::vector<ControlDef> controls;
};

// The controls of a definition in order, children after their parent, each with the index of its
// parent (-1 at the top).
struct FlatControl {
  const ControlDef* def;
  int parent;
};
std::vector<FlatControl> flatten(const WindowDef& def);

// The text a control shows, without the "&" that marks its access key ("&Expandir Todo").
std::string withoutAccessMark(const std::string& text);

}  // namespace tavo::rt
