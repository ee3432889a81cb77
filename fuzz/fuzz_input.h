// Cuts a fuzzer's input into fields, at NUL bytes, so that one input can drive several
// arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::fuzz {

inline std::vector<std::string> fields(const std::uint8_t* data, std::size_t size,
                                       std::size_t count) {
  std::vector<std::string> out(count);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t end = i + 1 == count ? rest.size() : rest.find('\0');
    if (end == std::string_view::npos) end = rest.size();
    out[i] = std::string(rest.substr(0, end));
    rest.remove_prefix(end < rest.size() ? end + 1 : rest.size());
  }
  return out;
}

}  // namespace tavo::fuzz
