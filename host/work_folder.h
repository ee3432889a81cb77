// Where the host works. Started from a shell it works in the folder it was started in; started
// from the desktop menu it works in the user's data folder for tavo, made (with the sample suite,
// at the first start) when it is missing; given a tavo-host.ini elsewhere, it works in that file's
// folder. Everything the host and the batch runner read and write is relative to that folder.
#pragma once

#include <string>

namespace tavo::host {

enum class WorkFolderChoice {
  kCurrent,   // the folder the host was started in
  kUserData,  // $XDG_DATA_HOME/tavo, or ~/.local/share/tavo
  kSettings,  // the folder of a tavo-host.ini named on the command line
};

// The user's data folder for tavo, from the environment; empty when neither XDG_DATA_HOME nor
// HOME gives an absolute folder.
std::string userDataFolder();

// Makes the chosen folder the process's working folder (`settingsFile` names the tavo-host.ini of
// kSettings); false with `error` set, in Spanish, when it cannot.
bool enterWorkFolder(WorkFolderChoice choice, const std::string& settingsFile, std::string& error);

}  // namespace tavo::host
