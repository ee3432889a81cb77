// A zip archive whose entries are stored, not compressed: what the sample suite's installation
// archives need, written without an archive library (so the host builds where none is at hand).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::host {

struct StoredEntry {
  std::string name;  // a relative path with "/" between its parts, in UTF-8
  std::string content;
};

// The bytes of the archive: each entry with its CRC-32, all dated 1 January 1980, names marked
// UTF-8 when they hold more than ASCII. Entries and the archive stay under 4 GiB (no ZIP64).
std::string storedZip(const std::vector<StoredEntry>& entries);

}  // namespace tavo::host
