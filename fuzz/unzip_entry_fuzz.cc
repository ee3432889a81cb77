// The unpacker's check of an archive entry's name on any name: never a crash, and a name it lets
// through is only plain components, so that joined below the target folder it stays there.
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "batch/unzip_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  tavo::batch::EntryPath path = tavo::batch::entryPath(name);
  if (!path.refusal.empty()) {
    if (!path.components.empty()) std::abort();
    return 0;
  }
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) std::abort();
  for (const auto& part : path.components) {
    if (part.empty() || part == "." || part == "..") std::abort();
    if (part.find_first_of("/\\") != std::string::npos) std::abort();
  }
  // Nor one on a drive.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    std::abort();
  }
  return 0;
}
