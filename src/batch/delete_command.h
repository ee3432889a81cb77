// "Del PATTERN": deletes the files of a folder whose names match the pattern's last component
// ("*" any run of characters, "?" exactly one, ignoring case; without wildcards, the one file
// of that name). Folders are never deleted, nor read-only files.
#pragma once

#include <string>
#include <string_view>

#include "platform/suite_path.h"

namespace tavo::batch {

// What happened, for the log: "borrados N", followed by what was left and why, or "error: ...".
std::string deleteFiles(std::string_view pattern, const DriveTable& drives);

}  // namespace tavo::batch
