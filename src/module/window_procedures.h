// The module's window procedures. Each window's own file describes its procedure once, beside its
// definition, and registers it at load: the export table, the frame and the assistants tree all
// read these descriptors, so a new or renamed window touches only its own file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/window_def.h"

namespace tavo::module {

struct WindowProcedure {
  std::string exportName;     // "TAVO:INSTARH": the suite's name of the export
  std::string procedureName;  // "Tavo:InstARH": the key of access rights, security and help
  const rt::WindowDef& (*window)() = nullptr;  // its window definition ("tavo$tavo005")
  std::vector<std::string> securedControls;    // in the order the control security takes them
  void (*entry)() = nullptr;                   // the C entry point the export resolves to
  // What the assistants tree does right before it starts the procedure on a thread of its own.
  void (*beforeTreeStart)() = nullptr;
};

// Adds a procedure to the module's table and returns the kept descriptor. Called by each window's
// file while the module loads, never later.
const WindowProcedure& registerProcedure(WindowProcedure procedure);

// Every registered procedure, in the order of their window definitions' names.
std::vector<const WindowProcedure*> windowProcedures();

// The procedure of an export name, ignoring case: "TAVO:INSTARH" or "Tavo:InstARH", which the
// suite writes with the same letters. Null when the module has none.
const WindowProcedure* findProcedure(std::string_view exportName);

}  // namespace tavo::module
