/*
 * Deletes the files that match a pattern and reports, in a single line, how many went and which
 * stayed. findMatches supplies the folder and the sorted names; each name then lands in one group
 * (folder, read-only, deleted or failed), and the groups that are not empty are appended to the
 * count.
 */
#include "batch/delete_command.h"

#include <filesystem>
#include <vector>

#include "batch/command_files.h"
#include "batch/path_patterns.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string deleteFiles(std::string_view pattern, const DriveTable& drives) {
  Matches matches = findMatches(pattern, drives);
  // No folder means that the drive or folder could not be found, which is an error; a folder
  // without matches gives "borrados 0" instead.
  if (!matches.folder) {
    return "error: no existe la carpeta " + splitLastComponent(pattern).folder;
  }
  std::size_t deleted = 0;
  std::vector<std::string> folders, readOnly, failed;
  for (const auto& name : matches.names) {
    std::string path = (fs::path(*matches.folder) / name).string();
    std::error_code error;
    // Comes before the removal because fs::remove would also delete an empty folder. is_directory
    // follows links, so a link to a folder is left alone too.
    if (fs::is_directory(path, error)) {
      folders.push_back(name);
    } else if (isReadOnly(path)) {
      readOnly.push_back(name);
    } else if (fs::remove(path, error)) {
      ++deleted;
    } else {
      failed.push_back(name + " (" + reasonOf(error) + ")");
    }
  }
  std::string outcome = "borrados " + std::to_string(deleted);
  if (matches.names.empty()) outcome += ": ningún archivo coincide";
  if (!readOnly.empty()) outcome += "; de solo lectura, no se borran: " + joined(readOnly);
  if (!folders.empty()) outcome += "; carpetas, no se borran: " + joined(folders);
  if (!failed.empty()) outcome += "; error: no se pueden borrar " + joined(failed);
  return outcome;
}

}  // namespace tavo::batch
