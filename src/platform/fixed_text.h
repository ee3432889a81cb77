// Fixed-width text as the suite handles it: values carry a width in characters, are used with
// their trailing blanks removed, are cut to the width of their target, and names read from files
// are compared in upper case. Text inside the program is UTF-8; widths count characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Number of characters (code points) in a UTF-8 text. Malformed bytes count one each.
std::size_t charCount(std::string_view text);

// The text without its trailing blanks (spaces, and the NULs a fixed-width field may hold).
std::string_view rtrim(std::string_view text);

// The text without its leading blanks.
std::string_view ltrim(std::string_view text);

// True when the text holds nothing but blanks.
bool isBlank(std::string_view text);

// The first `width` characters of the text.
std::string cut(std::string_view text, std::size_t width);

// What a field of `width` characters keeps of the text: cut to the width, trailing blanks removed.
std::string fit(std::string_view text, std::size_t width);

// The text cut or padded with blanks to exactly `width` characters.
std::string pad(std::string_view text, std::size_t width);

// Characters [first, first + count) of the text, counted from 0; shorter when the text ends
// before. A line read from a fixed-column file is taken apart with this.
std::string_view columns(std::string_view text, std::size_t first, std::size_t count);

// Upper and lower case that know the Spanish letters (á é í ó ú ü ñ and the rest of Latin-1,
// ÿ pairing with Ÿ), not only ASCII. Every other character, and any malformed byte, stays as it
// is; the length in bytes never changes.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// Equal when both are equal in upper case with trailing blanks removed: the suite's comparison
// of names and words.
bool sameName(std::string_view a, std::string_view b);

// The text with every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace tavo
