// The lines of "unzip.bat": one command a list entry of the application installation, copying
// the entry's file or unpacking its archive from the zip source folder into the entry's folder.
// No path is quoted: a text holding a character the command interpreter takes as its own never
// goes into a line, and the user is told which one was refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "install/file_list.h"

namespace tavo::install {

// The entry's command: for the function "copy" (in any case)
//   "copy " + zip folder + name padded to 16 + " " + location + " /y"
// and for any other function
//   "Pkunzip -o " + zip folder + name padded to 16 + " " + location
// with the folder and the location without trailing blanks. Nothing when the name, the location
// or the zip folder holds a character the command interpreter would take as its own.
std::optional<std::string> unzipCommand(const QbrEntry& entry, std::string_view zipFolder);

// The message that refuses an entry whose name or location cannot go into a command as it
// stands; nothing for an entry that can.
std::optional<std::string> entryRefusal(const QbrEntry& entry);
// The message that refuses a zip source folder that cannot go into a command as it stands.
std::optional<std::string> zipFolderRefusal(std::string_view zipFolder);

}  // namespace tavo::install
