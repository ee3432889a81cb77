// What the batch runner takes from the host's settings, so that it resolves the suite's paths as
// the host that started it does: the drive table of [Drives] and the suite's library folder,
// the [Values] key GLO:PATHDLL (by default the working folder followed by "\DLL\", as the host
// has it). The runner is started in the host's working folder, where its tavo-host.ini lies.
#pragma once

#include <string>
#include <string_view>

#include "platform/suite_path.h"

namespace tavo::batch {

struct RunnerSettings {
  DriveTable drives;
  std::string libraryFolder;  // a suite path, to be resolved with `drives`
};

// Reads the settings file (a path relative to the working folder, "tavo-host.ini"; missing: Z:
// is "/" and nothing else is mapped). A [Drives] key that is not one letter, or has no folder, is
// ignored. The runner hands the drives to what resolves the lines' paths; the table in force
// stays as it was.
RunnerSettings readRunnerSettings(std::string_view settingsFile);

}  // namespace tavo::batch
