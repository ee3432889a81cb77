/*
 * Keeps the descriptors that windows register at load, and hands out pointers to them, sorted or
 * by export name.
 */
#include "module/window_procedures.h"

#include <algorithm>
#include <deque>

#include "platform/fixed_text.h"

namespace tavo::module {

namespace {

// Filled while the module loads, read only afterwards; a deque keeps the descriptors in place.
std::deque<WindowProcedure>& registered() {
  // Built at the first call, so a window's file may register whatever the order in which the
  // files' statics are initialised.
  static std::deque<WindowProcedure> procedures;
  return procedures;
}

}  // namespace

const WindowProcedure& registerProcedure(WindowProcedure procedure) {
  return registered().emplace_back(std::move(procedure));
}

std::vector<const WindowProcedure*> windowProcedures() {
  std::vector<const WindowProcedure*> all;
  for (const WindowProcedure& p : registered()) all.push_back(&p);
  // Calls each descriptor's `window`, which must therefore not be null.
  std::sort(all.begin(), all.end(), [](const WindowProcedure* a, const WindowProcedure* b) {
    return a->window().name < b->window().name;
  });
  return all;
}

const WindowProcedure* findProcedure(std::string_view exportName) {
  for (const WindowProcedure& p : registered()) {
    if (sameName(p.exportName, exportName)) return &p;
  }
  return nullptr;
}

}  // namespace tavo::module
