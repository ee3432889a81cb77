// "copy SOURCE TARGET /y": one file, byte for byte. A TARGET that is an existing folder (with or
// without a final separator) receives the file under its own name; any other TARGET is the new
// file's name, in a folder that must exist. An existing file is overwritten unless it is
// read-only. The copy is written beside its target and renamed over it, so a failed copy never
// leaves half a file; a missing source or target folder creates nothing.
#pragma once

#include <string>
#include <string_view>

namespace tavo::batch {

// What happened, for the log: "copiado a PATH" or "error: ...". Paths are suite paths.
std::string copyFile(std::string_view source, std::string_view target);

}  // namespace tavo::batch
