#include "store/record.h"

namespace tavo::store::detail {

// Field names are ASCII by construction, so no locale takes part.
std::string lowerAscii(const char* name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace tavo::store::detail
