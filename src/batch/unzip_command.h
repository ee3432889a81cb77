// "Pkunzip -o ARCHIVE FOLDER": unpacks a zip archive into a folder, overwriting what is there.
// ARCHIVE without an extension is looked for with ".zip" first, then as written. FOLDER (with or
// without a final separator) is created when missing, as are the archive's folders. Each file is
// written beside its place and renamed over it, so a damaged entry never leaves half a file; the
// entries before it stay unpacked.
//
// Nothing lands outside FOLDER: an entry with an absolute path, a drive, or a ".." component, a
// link, or one that would pass through a link already on disk is refused and the rest unpacked.
// Names match what is on disk ignoring case, as on the suite's own system; a read-only file is
// not overwritten.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_path.h"

namespace tavo::batch {

// What happened, for the log: "desempaquetado: N archivos en FOLDER", then every entry refused
// and every error; or "error: ..." when nothing could be unpacked. Paths are suite paths.
std::string unzipArchive(std::string_view archive, std::string_view folder,
                         const DriveTable& drives);

// The components of an entry's name below the target folder, or why it is refused. "/" and "\"
// both separate; empty and "." components are dropped.
struct EntryPath {
  std::vector<std::string> components;
  std::string refusal;  // empty when the entry may be unpacked
};
EntryPath entryPath(std::string_view name);

}  // namespace tavo::batch
