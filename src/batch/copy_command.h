// "copy SOURCE TARGET /y": one file, byte for byte. A TARGET that is an existing folder (with or
// without a final separator) receives the file under its own name; any other TARGET is the new
// file's name, in a folder that must exist. An existing file is overwritten unless it is
// read-only. The copy is written beside its target and renamed over it, so a failed copy never
// leaves half a file; a missing source or target folder creates nothing.
//
// A SOURCE whose last component holds "*" or "?" copies every file (never a folder) that matches
// it, each as above: into TARGET when it is a folder; several files into anything else are
// refused rather than joined into one.
#pragma once

#include <string>
#include <string_view>

#include "platform/suite_path.h"

namespace tavo::batch {

// What happened, for the log: "copiado a PATH", "copiados 3 archivos a FOLDER" or "error: ...".
// Paths are suite paths.
std::string copyFile(std::string_view source, std::string_view target, const DriveTable& drives);

}  // namespace tavo::batch
