// The two INI operations, reading and writing files as the suite's other programs (which use the
// Windows profile functions) read and write them.
//
// A line whose first non-blank character is ";" is a comment; blanks are spaces, tabs, vertical
// tabs, form feeds and Ctrl-Z. The lines before the first section header are the section named
// "" (a "[]" header does not name it).
//
// Read: section and key names match ignoring case, and ignoring blanks inside the brackets and
// around the key; a section's name runs to the last "]" of its line; blanks around "=" and at the
// end of the value are dropped; a value in matching double or single quotes is read without
// them; CR LF, LF or CR end a line; a line without "=" in a section is that key without a value,
// which reads as the default; the first matching key of the first matching section wins.
// Letters match ignoring case beyond ASCII too ("año" finds "[AÑO]").
//
// Write: creates the file and the section when missing; a new section goes at the end of the
// file, a new key after the last key of its section (at the file's start for the section ""); the
// line written is `key=value` with the value's trailing blanks removed and never cut, in place of
// the key's line (with or without
// "="); lines written end CR LF. A section, key or value holding a line break is never written:
// it would be two lines. Every other line
// (comments, blank lines, text before the first section) is kept byte for byte, line end
// included; a last line without a line end gets CR LF before anything is added after it. The
// file is replaced atomically, so a failed write leaves the old file as it was.
//
// Files are Windows-1252 unless they are UTF-8 (codepage.h), or UTF-16 LE when they start with its
// byte-order mark, and are written back in the encoding they were read in; values are UTF-8
// inside the program.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo {

// The stored value, or `defaultValue` when the file, the section or the key is missing or the file
// cannot be read. `file` is a suite path (".\ZUL.INI").
std::string readIniKey(std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::string_view file);

// Writes `value` (trailing blanks removed); false when the file could not be written or a name or
// the value holds a line break. Writes of
// one process are serialised, so two threads writing keys of one file lose neither.
bool writeIniKey(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file);

// Several keys written with one rewrite of the file, in order, so that they are stored all or
// none; false when the file could not be written (it is then as it was).
struct IniKey {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};
bool writeIniKeys(const std::vector<IniKey>& keys, std::string_view file);

// Every key line of the section, as (key, value) in file order, the values read as above; empty
// when the file or the section is missing.
using IniPairs = std::vector<std::pair<std::string, std::string>>;
IniPairs readIniSection(std::string_view section, std::string_view file);

// The same two operations on a file's bytes as they stand (its encoding detected as above); names
// and values are UTF-8; a write with a line break gives the text back unchanged. Used by the two
// above, by the tests and by the fuzzer.
std::string readIniKeyFromText(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view defaultValue);
std::string writeIniKeyToText(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value);
IniPairs readIniSectionFromText(std::string_view text, std::string_view section);

}  // namespace tavo
