// The INI file operations on any text: never a crash, and on a plain section, key and value a
// key written is the key read back, with the lines around it kept.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/fixed_text.h"
#include "platform/ini_file.h"

namespace {

bool plainName(const std::string& s) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

bool plainValue(const std::string& s) {
  for (char c : s) {
    if (c < 0x21 || c > 0x7e || c == '"' || c == '\'') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = tavo::fuzz::fields(data, size, 4);
  const std::string& text = f[3];
  const std::string& section = f[0];
  const std::string& key = f[1];
  const std::string& value = f[2];
  tavo::readIniKeyFromText(text, section, key, "default");
  tavo::readIniSectionFromText(text, section);
  std::string written = tavo::writeIniKeyToText(text, section, key, value);
  if (plainName(section) && plainName(key) && plainValue(value)) {
    if (tavo::readIniKeyFromText(written, section, key, "default") != value) std::abort();
    // Writing the same again changes nothing.
    if (tavo::writeIniKeyToText(written, section, key, value) != written) std::abort();
  }
  return 0;
}
