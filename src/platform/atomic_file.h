// Writing a whole file so that a failure never leaves it half-written or gone: the bytes go to a
// temporary file beside it, flushed to disk, then renamed over the old one.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// `nativePath` is a native path. False when any step failed; the old file is then untouched.
bool writeFileAtomically(const std::string& nativePath, std::string_view bytes);

// The whole content of a native file; false when it cannot be read.
bool readWholeFile(const std::string& nativePath, std::string& bytes);

}  // namespace tavo
