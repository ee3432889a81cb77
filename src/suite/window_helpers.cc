/*
 * Looks for a pattern inside a text, trying each occurrence in turn until one passes the options
 * set.
 */
#include "suite/window_helpers.h"

#include "platform/fixed_text.h"

namespace tavo::suite {

bool FuzzyClass::matches(const std::string& text, const std::string& pattern) const {
  std::string t = option(1) ? upper(text) : text;
  std::string p = option(1) ? upper(pattern) : pattern;
  if (p.empty()) return true;
  // With option 2, "a" in "banana a" fails at 1, 3 and 5 and matches at 7.
  for (std::size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1)) {
    if (!option(2)) return true;
    bool startsWord = at == 0 || t[at - 1] == ' ';
    bool endsWord = at + p.size() == t.size() || t[at + p.size()] == ' ';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace tavo::suite
