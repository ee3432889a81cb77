/*
 * Chooses the process's working folder and moves there. The current folder needs no step; the
 * user's data folder is worked out from the environment and made if missing; a settings file is
 * checked and its own folder entered. File system calls take an error code, so the failures they
 * report come back as false with a message. Each check comes before the move, so a refused choice
 * leaves the process where it was.
 */
#include "host/work_folder.h"

#include <cstdlib>
#include <filesystem>

namespace tavo::host {

namespace {

namespace fs = std::filesystem;

// An environment value that names an absolute folder, as the XDG rules ask; else empty.
fs::path absoluteFromEnvironment(const char* name) {
  // An unset variable, an empty one and a relative path all give the same empty path, so callers
  // have one case to test.
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  fs::path folder(value);
  return folder.is_absolute() ? folder : fs::path();
}

bool enter(const fs::path& folder, std::string& error) {
  std::error_code failure;
  fs::current_path(folder, failure);
  if (failure) {
    error = "no se puede trabajar en la carpeta " + folder.string() + ": " + failure.message();
    return false;
  }
  return true;
}

}  // namespace

// With XDG_DATA_HOME=/srv/d the answer is /srv/d/tavo; without it, HOME=/home/u gives
// /home/u/.local/share/tavo. Nothing is created here.
std::string userDataFolder() {
  fs::path data = absoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) {
    fs::path home = absoluteFromEnvironment("HOME");
    if (home.empty()) return {};
    data = home / ".local" / "share";
  }
  return (data / "tavo").string();
}

bool enterWorkFolder(WorkFolderChoice choice, const std::string& settingsFile, std::string& error) {
  switch (choice) {
    case WorkFolderChoice::kCurrent:
      return true;
    case WorkFolderChoice::kUserData: {
      std::string folder = userDataFolder();
      if (folder.empty()) {
        error =
            "no se sabe cuál es la carpeta de datos del usuario: ni XDG_DATA_HOME ni HOME "
            "nombran una carpeta absoluta";
        return false;
      }
      std::error_code failure;
      // Makes the missing parents too and reports no failure when the folder is already there, so
      // later starts take the same path as the first.
      fs::create_directories(folder, failure);
      if (failure) {
        error = "no se puede crear la carpeta de datos " + folder + ": " + failure.message();
        return false;
      }
      return enter(folder, error);
    }
    case WorkFolderChoice::kSettings: {
      std::error_code failure;
      // Made absolute first because a bare "tavo-host.ini" has an empty parent path, which could
      // not be entered.
      fs::path file = fs::absolute(settingsFile, failure);
      if (failure || !fs::is_regular_file(file, failure)) {
        error = "no existe el archivo de ajustes " + settingsFile;
        return false;
      }
      if (file.filename() != "tavo-host.ini") {
        error = "el archivo de ajustes debe llamarse tavo-host.ini, no " +
                file.filename().string() + ": el programa de lotes lo busca con ese nombre";
        return false;
      }
      return enter(file.parent_path(), error);
    }
  }
  // Every enumerator returns above, so this is reached just by a value outside the enum, and
  // `error` is left as it was.
  return false;
}

}  // namespace tavo::host
