#include "module/module_variables.h"

#include "suite/shared_values.h"

namespace tavo::module {

namespace {

// Pointers to members of a derived type do not convert to the base's, so the table names the
// members through a small accessor instead.
template <rt::SharedTextVariable ModuleVariables::*M>
rt::Variable& member(ModuleVariables& v) {
  return v.*M;
}

using Accessor = rt::Variable& (*)(ModuleVariables&);
struct Entry {
  const char* name;
  Accessor get;
};

constexpr Entry kNames[] = {
    {"GLO:PTHFILES", &member<&ModuleVariables::pthFiles>},
    {"GLO:MODELOTPWI", &member<&ModuleVariables::modeloTpwi>},
    {"GLO:PATHCIA", &member<&ModuleVariables::pathCia>},
    {"GLO:PATHSYF", &member<&ModuleVariables::pathSyf>},
    {"GLO:PATHEMP", &member<&ModuleVariables::pathEmp>},
    {"GLO:PATHCLARION", &member<&ModuleVariables::pathClarion>},
    {"GLO:TIPOARH", &member<&ModuleVariables::tipoArh>},
    {"GLO:TIPOAPL", &member<&ModuleVariables::tipoApl>},
    {"GLO:CLASE_M", &member<&ModuleVariables::claseM>},
    {"GLO:PTHTAO", &member<&ModuleVariables::pthTao>},
    {"GLO:ARHIMP", &member<&ModuleVariables::arhImp>},
    {"GLO:DESPROC", &member<&ModuleVariables::desProc>},
};

}  // namespace

ModuleVariables::ModuleVariables() {
  for (const auto& e : kNames) suite::ValueRegistry::add(e.name, e.get(*this));
}

ModuleVariables::~ModuleVariables() {
  for (const auto& e : kNames) suite::ValueRegistry::remove(e.name);
}

}  // namespace tavo::module
