// The host's side of a script: shared values by name, the module's exports and the suite's own
// procedures.
#pragma once

#include "host/module_loader.h"
#include "runtime/script/script_runner.h"
#include "suite/error_class.h"
#include "suite/ini_class.h"

namespace tavo::host {

class HostScript : public rt::ScriptHost {
 public:
  HostScript(LoadedModule& module, suite::ErrorClass& errors, suite::INIClass& ini)
      : module_(module), errors_(errors), ini_(ini) {}

  std::optional<std::string> setValue(const std::string& name, const std::string& value) override;
  std::optional<std::string> value(const std::string& name) override;
  CallResult call(const std::string& name, const std::vector<std::string>& arguments) override;
  int start(const std::string& name, int request, std::string& error) override;

 private:
  LoadedModule& module_;
  suite::ErrorClass& errors_;
  suite::INIClass& ini_;
};

// The module's window procedures (its exports but TAVO:INIT, TAVO:KILL and O_VERVRF) and the
// suite's procedures a script or a menu may start.
bool isWindowProcedure(const LoadedModule& module, const std::string& name);

// Starts a procedure by name on a new thread, as the tree does, opened with `request`; its thread
// number, or 0 with `error` set.
int startNamedProcedure(const LoadedModule& module, const std::string& name, std::string& error,
                        int request = 0);

}  // namespace tavo::host
