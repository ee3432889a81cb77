// The transcript of a scripted run: one event a line on standard output, written whole under a
// lock whatever thread writes it. Off unless a script drives the run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tavo::rt {

class Transcript {
 public:
  static void enable(std::FILE* out);
  static void disable();
  static bool enabled();
  static void write(std::string_view line);
  static void flush();
};

// A value in double quotes: `"` as `\"`, carriage return as `\r`, line feed as `\n`; nothing else
// is escaped, so Windows paths read as they are.
std::string quoted(std::string_view value);

}  // namespace tavo::rt
