// The order in which a Spanish reader expects captions: letters compare without regard to case or
// accent ("Políticas" beside "Politicas", before "Pom"), "ñ" is a letter of its own after "n",
// and blanks, digits and punctuation come before every letter. Texts that tie on that compare by
// accent, then by case, so the order is total and never depends on arrival.
#pragma once

#include <string_view>

namespace tavo::tree {

// Negative when `a` sorts before `b`, 0 when they are the same text, positive after. Both are
// UTF-8; a malformed byte sorts after every character.
int compareCaptions(std::string_view a, std::string_view b);

inline bool captionBefore(std::string_view a, std::string_view b) {
  return compareCaptions(a, b) < 0;
}

}  // namespace tavo::tree
