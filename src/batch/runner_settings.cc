#include "batch/runner_settings.h"

#include "platform/ini_file.h"
#include "platform/suite_path.h"

namespace tavo::batch {

std::string adoptHostSettings(std::string_view settingsFile) {
  DriveTable drives;
  for (const auto& [letter, folder] : readIniSection("Drives", settingsFile)) {
    if (letter.size() == 1 && !folder.empty()) drives.map(letter[0], folder);
  }
  std::string libraryFolder = readIniKey("Values", "GLO:PATHDLL", "", settingsFile);
  setDriveTable(std::move(drives));
  if (libraryFolder.empty()) libraryFolder = currentFolder() + "\\DLL\\";
  return libraryFolder;
}

}  // namespace tavo::batch
