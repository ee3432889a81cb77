// The host program: reads its settings, opens (or creates) the suite database, loads the module,
// calls TAVO:INIT, runs a script or the desktop, and calls TAVO:KILL when every window has closed.
#pragma once

#include <string>
#include <vector>

#include "host/work_folder.h"

namespace tavo::host {

struct HostOptions {
  std::string script;  // "-" for standard input; empty for the desktop
  std::string backend = "headless";
  std::string screenshots;  // a folder for the screenshots of a Qt run
  WorkFolderChoice workFolder = WorkFolderChoice::kCurrent;
  std::string settingsFile;  // the tavo-host.ini of WorkFolderChoice::kSettings
  std::string copyTarget;    // --copy-database: where the suite database goes
  bool help = false;
};

// Reads the command line; false with `error` set when it is wrong.
bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                      std::string& error);

// The exit code of a run that ended normally after a data-file error was reported.
inline constexpr int kExitDataFileErrors = 3;

// Runs the host; returns the process's exit code.
int runHost(const HostOptions& options, const std::string& programFolder);

}  // namespace tavo::host
