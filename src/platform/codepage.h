// The suite's single-byte code page, Windows-1252, and its UTF-8 neighbour. Files the suite's
// other programs write are Windows-1252; a file that carries a UTF-8 byte-order mark, or whose
// first byte that is not ASCII starts a well-formed UTF-8 character, is taken as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// UTF-16 LE is known only by its byte-order mark, which the readers of such a file skip and its
// writers put first.
enum class Encoding { kWindows1252, kUtf8, kUtf16Le };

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

// The encoding of a file's text is decided by its first byte that is not ASCII: UTF-8 when that
// byte starts a well-formed UTF-8 character, else Windows-1252. Everything before it reads the
// same either way, so a reader may decide as it goes, and a later stray byte of the other kind
// still decodes (below).
//
// The decision of `bytes`, a file's text from its start or from where all before was ASCII;
// nothing when they are all ASCII, or when their first character is cut by their end and they
// are not `whole` (the file goes on).
std::optional<Encoding> encodingDecidedBy(std::string_view bytes, bool whole);
// The encoding of the whole file `bytes`: UTF-8 when it starts with the byte-order mark, else as
// its first byte that is not ASCII decides; Windows-1252 for plain ASCII.
Encoding detectEncoding(std::string_view bytes);

// The bytes in `encoding` turned into UTF-8, and back. Decoding UTF-8 keeps every well-formed
// character and reads a stray byte as its Windows-1252 character, so that a file detected as
// UTF-8 from its first bytes still gives valid text when a single-byte character follows later.
std::string decode(std::string_view bytes, Encoding encoding);
std::string encode(std::string_view text, Encoding encoding);
// The same, appended to `out`: readers and writers of large files reuse one buffer a line.
void appendDecoded(std::string_view bytes, Encoding encoding, std::string& out);
void appendEncoded(std::string_view text, Encoding encoding, std::string& out);

}  // namespace tavo
