// The script's line reader on any line: never a crash; a line it splits is read the same way
// again when its words are written back quoted.
#include <cstdlib>

#include "runtime/script/script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  tavo::rt::parseScriptLine(line, 1);
  auto words = tavo::rt::splitScriptLine(line);
  if (!words) return 0;
  std::string again;
  for (const auto& w : *words) {
    bool plain = !w.empty();
    for (char c : w)
      plain = plain && c != ' ' && c != '\t' && c != '"' && c != '\\' && c != '#' && c != '\r' &&
              c != '\n';
    if (!plain) return 0;
    again += w + " ";
  }
  if (tavo::rt::splitScriptLine(again) != words) std::abort();
  return 0;
}
