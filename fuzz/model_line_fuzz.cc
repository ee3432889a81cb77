// Both installation models' line readers on any line: never a crash, and what they list is
// always a name of at most 16 characters with a location of at most 60.
#include <cstdlib>

#include "install/model_reader.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line =
      tavo::windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  tavo::install::FileModelFolders files{"C:\\GENERAL\\", "C:\\DLL\\", "C:\\SYS\\", "C:\\EMP\\",
                                        "C:\\CLARION\\"};
  tavo::install::ApplicationModelFolders applications{"C:\\APP\\", "C:\\DLL\\", "C:\\SYS\\",
                                                      "C:\\CW20\\", ""};
  auto clarion = [](std::string_view name) { return !name.empty() && name[0] < 'M'; };
  tavo::install::modelColumns(line);
  for (const auto& entry : {tavo::install::fileModelEntry(line, files, clarion),
                            tavo::install::applicationModelEntry(line, applications, false),
                            tavo::install::applicationModelEntry(line, applications, true)}) {
    if (!entry) continue;
    if (tavo::charCount(entry->archivo) > 16 || tavo::charCount(entry->ubicacion) > 60) {
      std::abort();
    }
    if (tavo::isBlank(entry->archivo)) std::abort();
  }
  return 0;
}
