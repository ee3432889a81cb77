/*
 * Loads the shared library with dlopen and takes one symbol from it, the function that resolve()
 * sends each name to.
 */
#include <dlfcn.h>

#include "host/module_loader.h"

namespace tavo::host {

bool LoadedModule::load(const std::string& nativePath, std::string& error) {
  handle_ = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error = "no se puede cargar el módulo " + nativePath + ": " + (why ? why : "desconocido");
    return false;
  }
  export_ = reinterpret_cast<tavo_export_fn>(dlsym(handle_, "tavo_export"));
  if (!export_) {
    error = "el módulo " + nativePath + " no tiene la tabla de nombres tavo_export";
    unload();
    return false;
  }
  return true;
}

// Clears both pointers, so a second call, as from the destructor, does nothing and resolve()
// returns null.
void LoadedModule::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  export_ = nullptr;
}

}  // namespace tavo::host
