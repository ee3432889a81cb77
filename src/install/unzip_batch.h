// The lines of "unzip.bat": one command a list entry of the application installation, copying
// the entry's file or unpacking its archive from the zip source folder into the entry's folder.
// No path is quoted: each operand goes in as batch_text.h says (as it stands, or by its short
// form), and an entry that cannot is refused with a message that says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "install/file_list.h"

namespace tavo::install {

// The entry's command: for the function "copy" (in any case)
//   "copy " + source + " " + location + " /y"
// and for any other function
//   "Pkunzip -o " + source + " " + location
// where the source is the zip folder followed by the name, its last component padded with blanks
// to 16 characters, and the location is without trailing blanks. Only a copy's name may hold
// wildcards ("*.dll" copies every library). Nothing when an operand cannot go in.
std::optional<std::string> unzipCommand(const QbrEntry& entry, std::string_view zipFolder);

// The message that refuses an entry whose name, source or location cannot go into its command;
// nothing for an entry that can.
std::optional<std::string> entryRefusal(const QbrEntry& entry, std::string_view zipFolder);
// The message that refuses a zip source folder that cannot go into a command.
std::optional<std::string> zipFolderRefusal(std::string_view zipFolder);

}  // namespace tavo::install
