// Where the host finds the module: beside itself in a build folder, or in the private library
// folder of an installation (lib/tavo under the installation's library folder), which only the
// programs of tavo see.
#pragma once

#include <string>

namespace tavo::host {

// The native path of the module named in the settings: an absolute name as it stands; a relative
// one beside the host when it is there, else in the installation's private library folder.
std::string modulePath(const std::string& module, const std::string& programFolder);

}  // namespace tavo::host
