#include "platform/fixed_text.h"

#include "platform/utf8.h"

namespace tavo {
namespace {

bool isBlankChar(char c) {
  return c == ' ' || c == '\0';
}

// The byte position `n` characters after `pos` (or the end of the text). Runs of ASCII are
// skipped eight bytes a step: the import takes every field of every line apart with this.
std::size_t skipChars(std::string_view text, std::size_t pos, std::size_t n) {
  while (n > 0 && pos < text.size()) {
    std::size_t run = utf8::asciiPrefix(text.substr(pos, n));
    pos += run;
    n -= run;
    if (n == 0 || pos >= text.size()) break;
    auto sequence = utf8::sequenceAt(text, pos);
    pos += sequence.kind == utf8::Sequence::kValid ? sequence.length : 1;
    --n;
  }
  return pos;
}

char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

bool isContinuation(unsigned char c) {
  return c >= 0x80 && c <= 0xBF;
}

}  // namespace

std::size_t charCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t run = utf8::asciiPrefix(text.substr(pos));
    pos += run;
    count += run;
    if (pos >= text.size()) break;
    auto sequence = utf8::sequenceAt(text, pos);
    pos += sequence.kind == utf8::Sequence::kValid ? sequence.length : 1;
    ++count;
  }
  return count;
}

std::string_view rtrim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlankChar(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view ltrim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isBlankChar(text[start])) ++start;
  return text.substr(start);
}

bool isBlank(std::string_view text) {
  return ltrim(text).empty();
}

// A text of no more bytes than `width` has no more characters either: the store fits every
// text of every record it writes, and most already fit.
std::string cut(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  return std::string(text.substr(0, skipChars(text, 0, width)));
}

std::string fit(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(rtrim(text));
  return std::string(rtrim(text.substr(0, skipChars(text, 0, width))));
}

std::string pad(std::string_view text, std::size_t width) {
  std::string result = cut(text, width);
  std::size_t count = charCount(result);
  if (count < width) result.append(width - count, ' ');
  return result;
}

std::string_view columns(std::string_view text, std::size_t first, std::size_t count) {
  std::size_t start = skipChars(text, 0, first);
  std::size_t end = skipChars(text, start, count);
  return text.substr(start, end - start);
}

// Every mapping below keeps the text's length in bytes: the Latin-1 letters are two bytes
// (C3 xx) in either case, and so are ÿ (C3 BF) and Ÿ (C5 B8).
std::string upper(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      out[i] = asciiUpper(out[i]);
      continue;
    }
    if (c != 0xC3 || i + 1 >= out.size()) continue;
    auto next = static_cast<unsigned char>(out[i + 1]);
    if (!isContinuation(next)) continue;
    if (next >= 0xA0 && next <= 0xBE && next != 0xB7) {  // à..þ but ÷
      out[i + 1] = static_cast<char>(next - 0x20);
    } else if (next == 0xBF) {  // ÿ
      out[i] = static_cast<char>(0xC5);
      out[i + 1] = static_cast<char>(0xB8);
    }
    ++i;
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 0x20);
      continue;
    }
    if ((c != 0xC3 && c != 0xC5) || i + 1 >= out.size()) continue;
    auto next = static_cast<unsigned char>(out[i + 1]);
    if (!isContinuation(next)) continue;
    if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {  // À..Þ but ×
      out[i + 1] = static_cast<char>(next + 0x20);
    } else if (c == 0xC5 && next == 0xB8) {  // Ÿ
      out[i] = static_cast<char>(0xC3);
      out[i + 1] = static_cast<char>(0xBF);
    }
    ++i;
  }
  return out;
}

bool sameName(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  if (a.size() != b.size()) return false;  // upper case keeps the length in bytes
  if (utf8::asciiPrefix(a) == a.size() && utf8::asciiPrefix(b) == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    }
    return true;
  }
  return upper(a) == upper(b);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string result;
  std::size_t pos = 0;
  for (std::size_t found; (found = text.find(from, pos)) != std::string_view::npos;
       pos = found + from.size()) {
    result.append(text, pos, found - pos);
    result.append(to);
  }
  result.append(text, pos);
  return result;
}

}  // namespace tavo
