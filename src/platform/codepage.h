// The suite's single-byte code page, Windows-1252, and its UTF-8 neighbour. Files the suite's
// other programs write are Windows-1252; a file that carries a UTF-8 byte-order mark, or that is
// valid UTF-8 holding multi-byte characters, is taken as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

enum class Encoding { kWindows1252, kUtf8 };

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same value, and back, so that every byte
// comes back as it was.
std::string windows1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; a character the code page lacks becomes "?".
std::string utf8ToWindows1252(std::string_view text);

// True when every character of the UTF-8 text is one Windows-1252 holds (so that it is written
// as itself, never as "?"); false for malformed bytes.
bool isWindows1252Text(std::string_view text);

// UTF-16 little-endian bytes (without their byte-order mark) to UTF-8, and back. An unpaired
// surrogate or an odd last byte reads as U+FFFD; malformed UTF-8 writes U+FFFD.
std::string utf16LeToUtf8(std::string_view bytes);
std::string utf8ToUtf16Le(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// True when the bytes start with the UTF-8 byte-order mark.
bool hasUtf8Bom(std::string_view bytes);

// The encoding of a file whose first bytes (or all of it) are `sample`: UTF-8 when it starts with
// the byte-order mark, or when it is well-formed UTF-8 holding at least one multi-byte character
// (a character cut by the end of the sample does not count against it); else Windows-1252.
Encoding detectEncoding(std::string_view sample);

// The bytes in `encoding` turned into UTF-8, and back. Decoding UTF-8 keeps every well-formed
// character and reads a stray byte as its Windows-1252 character, so that a file detected as
// UTF-8 from its first bytes still gives valid text when a single-byte character follows later.
std::string decode(std::string_view bytes, Encoding encoding);
std::string encode(std::string_view text, Encoding encoding);
// The same, appended to `out`: readers and writers of large files reuse one buffer a line.
void appendDecoded(std::string_view bytes, Encoding encoding, std::string& out);
void appendEncoded(std::string_view text, Encoding encoding, std::string& out);

}  // namespace tavo
