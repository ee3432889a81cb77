/*
 * Registers the module's shared variable under its suite name at construction and removes it
 * before the variable is destroyed.
 */
#include "module/module_variables.h"

#include "suite/shared_values.h"

namespace tavo::module {

namespace {

constexpr const char* kPthTao = "GLO:PTHTAO";

}  // namespace

ModuleVariables::ModuleVariables() {
  suite::ValueRegistry::add(kPthTao, pthTao);
}

ModuleVariables::~ModuleVariables() {
  suite::ValueRegistry::remove(kPthTao);
}

}  // namespace tavo::module
