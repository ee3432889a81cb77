// What loading the module is on every platform; the loading itself is module_loader_posix.cc.
#include "host/module_loader.h"

namespace tavo::host {

LoadedModule::~LoadedModule() {
  unload();
}

void* LoadedModule::resolve(const std::string& name) const {
  return export_ ? export_(name.c_str()) : nullptr;
}

}  // namespace tavo::host
