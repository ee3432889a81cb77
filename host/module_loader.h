// Loads the module (libtavo.so) and resolves its entry points by the suite's names.
#pragma once

#include <string>

#include "module/exports.h"

namespace tavo::host {

class LoadedModule {
 public:
  LoadedModule() = default;
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // False with `error` set when the library or its name table cannot be found.
  bool load(const std::string& nativePath, std::string& error);
  // Unloads it: the module releases its objects.
  void unload();
  bool loaded() const { return handle_ != nullptr; }

  // The entry point of a suite name, or null.
  void* resolve(const std::string& name) const;

 private:
  void* handle_ = nullptr;
  tavo_export_fn export_ = nullptr;
};

}  // namespace tavo::host
