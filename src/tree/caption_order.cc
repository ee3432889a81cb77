#include "tree/caption_order.h"

#include <cstdint>
#include <string>

#include "platform/fixed_text.h"
#include "platform/utf8.h"

namespace tavo::tree {

namespace {

// The base letter of each upper-case Latin-1 letter from U+00C0 to U+00DE; 0 where the character
// is no accented form of a plain letter (×, Ø, Þ and the rest keep their own place).
constexpr char kBaseLetter[] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C',  // ÀÁÂÃÄÅÆÇ
    'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // ÈÉÊËÌÍÎÏ
    0,   0,   'O', 'O', 'O', 'O', 'O', 0,    // ÐÑÒÓÔÕÖ×
    0,   'U', 'U', 'U', 'U', 'Y', 0,         // ØÙÚÛÜÝÞ
};

constexpr char32_t kUpperEnye = 0xD1;         // Ñ
constexpr char32_t kUpperYDiaeresis = 0x178;  // Ÿ

// Weights of the first comparison, taken after the upper case: everything that is not a letter
// first, in code order (blank, digits, punctuation, the Latin-1 signs), then the letters A to Z
// with Ñ between N and O, then the other characters of the code, then malformed bytes.
constexpr std::uint32_t kLetters = 0x100;
constexpr std::uint32_t kBeyondLetters = 0x200;
constexpr std::uint32_t kMalformed = 0x200000;

std::uint32_t letterWeight(char letter) {
  return kLetters + static_cast<std::uint32_t>(letter - 'A') * 2;
}

std::uint32_t primaryWeight(char32_t c) {
  if (c >= 'A' && c <= 'Z') return letterWeight(static_cast<char>(c));
  if (c == kUpperEnye) return letterWeight('N') + 1;
  if (c >= 0xC0 && c <= 0xDE && kBaseLetter[c - 0xC0] != 0) {
    return letterWeight(kBaseLetter[c - 0xC0]);
  }
  if (c == kUpperYDiaeresis) return letterWeight('Y');
  if (c < 0xC0) return static_cast<std::uint32_t>(c);
  return kBeyondLetters + static_cast<std::uint32_t>(c);
}

// The first-comparison weights of a text, after the Spanish upper case.
std::u32string primaryKey(std::string_view text) {
  std::string folded = upper(text);
  std::u32string key;
  for (std::size_t i = 0; i < folded.size();) {
    utf8::SequenceAt at = utf8::sequenceAt(folded, i);
    if (at.kind == utf8::Sequence::kValid) {
      key.push_back(primaryWeight(utf8::decodeValid(folded.data() + i, at.length)));
      i += at.length;
    } else {
      key.push_back(kMalformed + static_cast<unsigned char>(folded[i]));
      ++i;
    }
  }
  return key;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

int compareCaptions(std::string_view a, std::string_view b) {
  if (int byLetters = sign(primaryKey(a).compare(primaryKey(b)))) return byLetters;
  // Same letters: the unaccented form first (its upper-case bytes are lower), then upper case
  // before lower case.
  if (int byAccent = sign(upper(a).compare(upper(b)))) return byAccent;
  return sign(a.compare(b));
}

}  // namespace tavo::tree
