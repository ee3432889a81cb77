#include "host/install_layout.h"

#include <filesystem>

namespace tavo::host {

std::string modulePath(const std::string& module, const std::string& programFolder) {
  namespace fs = std::filesystem;
  fs::path name(module);
  if (name.is_absolute()) return name.string();
  fs::path beside = fs::path(programFolder) / name;
  std::error_code failure;
  if (fs::exists(beside, failure)) return beside.string();
  fs::path installed = fs::path(programFolder) / TAVO_PRIVATE_LIBRARY_FOLDER / name;
  if (fs::exists(installed, failure)) return installed.lexically_normal().string();
  // Neither is there: the message then names the path a build folder would have.
  return beside.string();
}

}  // namespace tavo::host
