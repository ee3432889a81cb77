// The module's name table: the suite's names of the exports and their entry points. The window
// procedures come from their descriptors.
#include "module/exports.h"

#include <string_view>

#include "module/window_procedures.h"
#include "platform/fixed_text.h"

namespace {

struct Export {
  const char* name;
  void* entry;
};

const Export kModuleExports[] = {
    {"TAVO:INIT", reinterpret_cast<void*>(&TAVO_INIT)},
    {"TAVO:KILL", reinterpret_cast<void*>(&TAVO_KILL)},
    {"O_VERVRF", reinterpret_cast<void*>(&O_VERVRF)},
};

// Ignoring case, but not trailing blanks: an export's name is matched as it is written.
bool sameExport(std::string_view a, std::string_view b) {
  return a.size() == b.size() && tavo::sameName(a, b);
}

}  // namespace

// Names are matched ignoring case, as the suite writes them in either.
extern "C" void* tavo_export(const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto& e : kModuleExports) {
    if (sameExport(e.name, name)) return e.entry;
  }
  const auto* procedure = tavo::module::findProcedure(name);
  if (procedure && sameExport(procedure->exportName, name)) {
    return reinterpret_cast<void*>(procedure->entry);
  }
  return nullptr;
}
