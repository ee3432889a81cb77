/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 LE and decides which of the first two a
 * file holds. The loops share one pattern: where ASCII reads the same on both sides it is skipped
 * or copied in runs, and utf8::sequenceAt then judges the next sequence. The append functions do
 * the work on a caller's buffer, and decode and encode wrap them with a fresh string. Malformed
 * input does not stop a conversion; it is repaired or replaced, so callers who need to know ask
 * isValidUtf8 or isWindows1252Text first.
 */
#include "platform/codepage.h"

#include <optional>

#include "platform/utf8.h"

namespace tavo {
namespace {

// Bytes 0x80 to 0x9F; the rest of the upper half is Latin-1 as it stands. The five bytes the code
// page leaves undefined are the control characters of the same value, so that they come back as
// they were.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte 0x80 takes entry 0, U+20AC, while 0xE9 lies outside the table and is U+00E9 as it stands.
char32_t windows1252Char(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// The byte of a character in Windows-1252; '?' when the code page lacks it.
char windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // U+0178 is found at entry 31 and gives 0x9F. U+0080 is not in the table, as byte 0x80 means
  // U+20AC, so it becomes '?'.
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Every byte has a character, so nothing can fail, but the text may grow: the single byte 0x80
// becomes the three bytes E2 82 AC.
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t run = utf8::asciiPrefix(bytes.substr(pos));
    out.append(bytes, pos, run);
    pos += run;
    if (pos < bytes.size())
      utf8::append(windows1252Char(static_cast<unsigned char>(bytes[pos++])), out);
  }
}

void appendUtf8Repaired(std::string_view bytes, std::string& out) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t run = utf8::asciiPrefix(bytes.substr(pos));
    out.append(bytes, pos, run);
    pos += run;
    if (pos >= bytes.size()) break;
    auto sequence = utf8::sequenceAt(bytes, pos);
    if (sequence.kind == utf8::Sequence::kValid) {
      out.append(bytes, pos, sequence.length);
      pos += sequence.length;
    } else {
      // Advances by one byte only, so a well-formed character right after the stray one is still
      // recognised. The bytes 61 E9 62 become 61 C3 A9 62. A character cut off by the end of the
      // input is repaired the same way, byte by byte.
      utf8::append(windows1252Char(static_cast<unsigned char>(bytes[pos++])), out);
    }
  }
}

void appendUtf8AsWindows1252(std::string_view text, std::string& out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t run = utf8::asciiPrefix(text.substr(pos));
    out.append(text, pos, run);
    pos += run;
    if (pos >= text.size()) break;
    auto sequence = utf8::sequenceAt(text, pos);
    if (sequence.kind == utf8::Sequence::kValid) {
      out.push_back(windows1252Byte(utf8::decodeValid(text.data() + pos, sequence.length)));
      pos += sequence.length;
    } else {
      // One '?' for each malformed byte, where a well-formed character the code page lacks gives a
      // single '?' however long it is.
      out.push_back('?');
      ++pos;
    }
  }
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  appendWindows1252AsUtf8(bytes, out);
  return out;
}

std::string utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUtf8AsWindows1252(text, out);
  return out;
}

bool isWindows1252Text(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    pos += utf8::asciiPrefix(text.substr(pos));
    if (pos >= text.size()) break;
    auto sequence = utf8::sequenceAt(text, pos);
    if (sequence.kind != utf8::Sequence::kValid) return false;
    char32_t c = utf8::decodeValid(text.data() + pos, sequence.length);
    // '?' is both a real character and the sign for a missing one, so a real one must not count as
    // missing.
    if (c != '?' && windows1252Byte(c) == '?') return false;
    pos += sequence.length;
  }
  return true;
}

std::string utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Reads two bytes, so callers must first check that i + 1 is within the input.
  auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  std::size_t pos = 0;
  while (pos + 1 < bytes.size()) {
    char32_t c = unit(pos);
    pos += 2;
    // A high surrogate is joined only with a low one right after it; otherwise the next unit is
    // left to be read by itself.
    if (c >= 0xD800 && c <= 0xDBFF && pos + 1 < bytes.size() && unit(pos) >= 0xDC00 &&
        unit(pos) <= 0xDFFF) {
      // The bytes 3D D8 00 DE are the units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 =
      // U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(pos) - 0xDC00);
      pos += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::append(c, out);
  }
  // The loop takes whole units, so at most one byte can remain.
  if (pos < bytes.size()) utf8::append(0xFFFD, out);
  return out;
}

std::string utf8ToUtf16Le(std::string_view text) {
  std::string out;
  // Twice the length is always enough: one byte gives at most one unit of two bytes, and a
  // four-byte character gives two units.
  out.reserve(text.size() * 2);
  auto put = [&](char32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto sequence = utf8::sequenceAt(text, pos);
    // These defaults stand for a malformed byte: it is replaced and only that byte is passed over.
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (sequence.kind == utf8::Sequence::kValid) {
      c = utf8::decodeValid(text.data() + pos, sequence.length);
      length = sequence.length;
    }
    pos += length;
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its lower ten bits 0x200
      // give DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    pos += utf8::asciiPrefix(bytes.substr(pos));
    if (pos >= bytes.size()) break;
    auto sequence = utf8::sequenceAt(bytes, pos);
    // A character cut off by the end of the bytes also counts as not valid.
    if (sequence.kind != utf8::Sequence::kValid) return false;
    pos += sequence.length;
  }
  return true;
}

bool hasUtf8Bom(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF");
}

// With 61 C3 A9 the answer is UTF-8, with 61 E9 62 Windows-1252. With 61 C3 it is still open while
// more may follow, and Windows-1252 once the bytes are whole.
std::optional<Encoding> encodingDecidedBy(std::string_view bytes, bool whole) {
  std::size_t first = utf8::asciiPrefix(bytes);
  // Also covers empty input, which decides nothing.
  if (first >= bytes.size()) return std::nullopt;
  switch (utf8::sequenceAt(bytes, first).kind) {
    case utf8::Sequence::kValid:
      return Encoding::kUtf8;
    case utf8::Sequence::kCut:
      if (!whole) return std::nullopt;
      break;
    case utf8::Sequence::kMalformed:
      break;
  }
  return Encoding::kWindows1252;
}

// UTF-16 LE is never the answer: its mark starts with FF, which no UTF-8 character does, and would
// give Windows-1252. A caller that expects such files has to look for the mark first.
Encoding detectEncoding(std::string_view bytes) {
  if (hasUtf8Bom(bytes)) return Encoding::kUtf8;
  return encodingDecidedBy(bytes, true).value_or(Encoding::kWindows1252);
}

std::string decode(std::string_view bytes, Encoding encoding) {
  std::string out;
  out.reserve(bytes.size());
  appendDecoded(bytes, encoding, out);
  return out;
}

std::string encode(std::string_view text, Encoding encoding) {
  std::string out;
  out.reserve(text.size());
  appendEncoded(text, encoding, out);
  return out;
}

// Each call stands alone, so UTF-8 or UTF-16 input must not be split inside a character, or the
// halves are read as stray bytes or U+FFFD. A byte-order mark is not removed but decoded as a
// character.
void appendDecoded(std::string_view bytes, Encoding encoding, std::string& out) {
  switch (encoding) {
    case Encoding::kUtf8:
      appendUtf8Repaired(bytes, out);
      return;
    case Encoding::kWindows1252:
      appendWindows1252AsUtf8(bytes, out);
      return;
    case Encoding::kUtf16Le:
      out += utf16LeToUtf8(bytes);
      return;
  }
}

void appendEncoded(std::string_view text, Encoding encoding, std::string& out) {
  switch (encoding) {
    case Encoding::kUtf8:
      // Copied without a check, so malformed bytes pass through unchanged, unlike in the other two
      // encodings.
      out.append(text);
      return;
    case Encoding::kWindows1252:
      appendUtf8AsWindows1252(text, out);
      return;
    case Encoding::kUtf16Le:
      out += utf8ToUtf16Le(text);
      return;
  }
}

}  // namespace tavo
