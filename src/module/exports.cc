// The module's name table: the suite's names of the exports and their entry points.
#include "module/exports.h"

#include <strings.h>

#include <cstring>

namespace {

struct Export {
  const char* name;
  void* entry;
};

const Export kExports[] = {
    {"TAVO:INIT", reinterpret_cast<void*>(&TAVO_INIT)},
    {"TAVO:KILL", reinterpret_cast<void*>(&TAVO_KILL)},
    {"O_VERVRF", reinterpret_cast<void*>(&O_VERVRF)},
    {"PELUX:TREEAPP", reinterpret_cast<void*>(&PELUX_TREEAPP)},
    {"TAVO:INSTARH", reinterpret_cast<void*>(&TAVO_INSTARH)},
    {"TAVO:INSTAPL", reinterpret_cast<void*>(&TAVO_INSTAPL)},
    {"TAVO:CONVOTROS", reinterpret_cast<void*>(&TAVO_CONVOTROS)},
    {"TAVO:BRWINI", reinterpret_cast<void*>(&TAVO_BRWINI)},
    {"TAVO:FRMINI", reinterpret_cast<void*>(&TAVO_FRMINI)},
    {"TAVO:IMPINI", reinterpret_cast<void*>(&TAVO_IMPINI)},
    {"TAVO:WINGENCPR", reinterpret_cast<void*>(&TAVO_WINGENCPR)},
    {"TAVO:GENCNS", reinterpret_cast<void*>(&TAVO_GENCNS)},
};

}  // namespace

// Names are matched ignoring case, as the suite writes them in either.
extern "C" void* tavo_export(const char* name) {
  if (name == nullptr) return nullptr;
  for (const auto& e : kExports) {
    if (strcasecmp(e.name, name) == 0) return e.entry;
  }
  return nullptr;
}
