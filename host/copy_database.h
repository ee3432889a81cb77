// tavo-host --copy-database TARGET: the configured suite database copied into an empty TARGET of
// either engine (docs/host.md).
#pragma once

#include <string>

namespace tavo::host {

// Copies `source` (the settings' database) into `target`, both file paths or server URIs,
// printing one line per table checked; 0 when the copy committed, 1 with one message on standard
// error otherwise. A target file it had to create is removed again when the copy fails.
int copyDatabase(const std::string& source, const std::string& target);

}  // namespace tavo::host
