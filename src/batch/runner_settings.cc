/*
 * Builds the drive table and the library folder from one settings file, drives first because the
 * default library folder is worked out with them.
 */
#include "batch/runner_settings.h"

#include "platform/ini_file.h"
#include "platform/suite_path.h"

namespace tavo::batch {

RunnerSettings readRunnerSettings(std::string_view settingsFile) {
  RunnerSettings settings;
  for (const auto& [letter, folder] : readIniSection("Drives", settingsFile)) {
    if (letter.size() == 1 && !folder.empty()) settings.drives.map(letter[0], folder);
  }
  settings.libraryFolder = readIniKey("Values", "GLO:PATHDLL", "", settingsFile);
  // An empty key takes the default just as a missing one does.
  if (settings.libraryFolder.empty()) {
    settings.libraryFolder = currentFolder(settings.drives) + "\\DLL\\";
  }
  return settings;
}

}  // namespace tavo::batch
