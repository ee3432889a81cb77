// The host's desktop program: the suite's small main window, the assistants tree started beside
// it, and what the tree tells the host. Only in builds with the Qt backend.
#pragma once

#include <optional>
#include <string>

#include "host/module_loader.h"
#include "suite/error_class.h"
#include "suite/ini_class.h"

namespace tavo::host {

// Why the desktop cannot open its windows here (no display is named); nothing when it can.
std::optional<std::string> desktopUnavailable();

// Runs the desktop on the calling thread, which must be thread 1: calls TAVO:INIT, opens the main
// window, starts PELUX:TREEAPP, and on exit waits for the open windows and calls TAVO:KILL.
// `screenshots` (empty: none) is a folder for pictures of the module's windows as they open.
// Without a display it says so in one line on standard error and returns 1.
int runDesktop(LoadedModule& module, suite::ErrorClass& errors, suite::INIClass& ini,
               const std::string& screenshots);

}  // namespace tavo::host
