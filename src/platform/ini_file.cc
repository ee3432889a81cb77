#include "platform/ini_file.h"

#include <mutex>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/fixed_text.h"
#include "platform/native_files.h"
#include "platform/suite_path.h"

namespace tavo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Ctrl-Z counts as a blank, as the profile functions have it: old editors end a file with one.
bool isIniBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file's bytes: its content is [start, contentEnd), its line end (CR LF, LF, CR
// or none on the last line) runs up to `end`.
struct Line {
  std::size_t start, contentEnd, end;
};

std::vector<Line> splitLines(std::string_view bytes, std::size_t from) {
  std::vector<Line> lines;
  std::size_t pos = from;
  while (pos < bytes.size()) {
    std::size_t stop = bytes.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) {
      lines.push_back({pos, bytes.size(), bytes.size()});
      break;
    }
    std::size_t next = stop + 1;
    if (bytes[stop] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    lines.push_back({pos, stop, next});
    pos = next;
  }
  return lines;
}

struct Parsed {
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::string name;  // in upper case, for matching
  std::string key;   // as written
  std::string value;
  bool hasValue = false;  // false for a key line without "=": a read gives the default
};

Parsed parseLine(std::string_view content) {
  Parsed parsed;
  std::string_view text = trimBlanks(content);
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    // The name runs to the last "]" of the line, as the profile functions read it.
    std::size_t close = text.rfind(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = Parsed::Kind::kSection;
    parsed.name = upper(trimBlanks(text.substr(1, close - 1)));
    return parsed;
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    parsed.kind = Parsed::Kind::kKey;
    parsed.name = upper(text);
    parsed.key = std::string(text);
    return parsed;
  }
  std::string_view key = trimBlanks(text.substr(0, equals));
  std::string_view value = trimBlanks(text.substr(equals + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  parsed.kind = Parsed::Kind::kKey;
  parsed.name = upper(key);
  parsed.key = std::string(key);
  parsed.value = std::string(value);
  parsed.hasValue = true;
  return parsed;
}

// A file's bytes taken apart into lines, each decoded and parsed.
struct IniText {
  Encoding encoding;
  std::size_t bodyStart;  // after the byte-order mark
  std::vector<Line> lines;
  std::vector<Parsed> parsed;
};

IniText parseText(std::string_view bytes, std::optional<Encoding> encoding = std::nullopt) {
  IniText ini;
  ini.encoding = encoding.value_or(detectEncoding(bytes));
  ini.bodyStart = hasUtf8Bom(bytes) ? 3 : 0;
  ini.lines = splitLines(bytes, ini.bodyStart);
  ini.parsed.reserve(ini.lines.size());
  for (const Line& line : ini.lines) {
    ini.parsed.push_back(
        parseLine(decode(bytes.substr(line.start, line.contentEnd - line.start), ini.encoding)));
  }
  return ini;
}

std::string nameKey(std::string_view name) {
  return upper(trimBlanks(name));
}

// A section's lines run from `first` up to the next header. The lines before the first header
// are the section with the empty name, as the profile functions read them: it has no header, and
// a "[]" line does not name it.
struct Section {
  std::size_t first;
  std::optional<std::size_t> header;
};

// The first section of that name, or nothing.
std::optional<Section> findSection(const IniText& ini, std::string_view section) {
  std::string wanted = nameKey(section);
  if (wanted.empty()) return Section{0, std::nullopt};
  for (std::size_t i = 0; i < ini.parsed.size(); ++i) {
    if (ini.parsed[i].kind == Parsed::Kind::kSection && ini.parsed[i].name == wanted) {
      return Section{i + 1, i};
    }
  }
  return std::nullopt;
}

// Calls `each` with the index of every line of the section.
template <typename Each>
void forSectionLines(const IniText& ini, const Section& section, Each each) {
  for (std::size_t i = section.first; i < ini.parsed.size(); ++i) {
    if (ini.parsed[i].kind == Parsed::Kind::kSection) return;
    each(i);
  }
}

std::mutex& writeMutex() {
  static std::mutex mutex;
  return mutex;
}

bool hasUtf16Bom(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE");
}

// A file that starts with the UTF-16 LE byte-order mark, as UTF-8 text without it; every other
// file as it stands, with its own encoding.
struct Decoded {
  std::string text;
  std::optional<Encoding> encoding;
  bool utf16 = false;
};

Decoded decodedFile(std::string_view bytes) {
  if (!hasUtf16Bom(bytes)) return {std::string(bytes), std::nullopt, false};
  return {utf16LeToUtf8(bytes.substr(2)), Encoding::kUtf8, true};
}

bool holdsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string readKey(std::string_view text, std::optional<Encoding> encoding,
                    std::string_view section, std::string_view key, std::string_view defaultValue) {
  IniText ini = parseText(text, encoding);
  auto sectionLines = findSection(ini, section);
  if (!sectionLines) return std::string(defaultValue);
  std::string wanted = nameKey(key);
  std::optional<std::size_t> found;
  forSectionLines(ini, *sectionLines, [&](std::size_t i) {
    if (!found && ini.parsed[i].kind == Parsed::Kind::kKey && ini.parsed[i].name == wanted) {
      found = i;
    }
  });
  return found && ini.parsed[*found].hasValue ? ini.parsed[*found].value
                                              : std::string(defaultValue);
}

IniPairs readSection(std::string_view text, std::optional<Encoding> encoding,
                     std::string_view section) {
  IniText ini = parseText(text, encoding);
  IniPairs pairs;
  auto sectionLines = findSection(ini, section);
  if (!sectionLines) return pairs;
  forSectionLines(ini, *sectionLines, [&](std::size_t i) {
    if (ini.parsed[i].kind == Parsed::Kind::kKey && ini.parsed[i].hasValue) {
      pairs.emplace_back(ini.parsed[i].key, ini.parsed[i].value);
    }
  });
  return pairs;
}

std::string writeKey(std::string_view text, std::optional<Encoding> encoding,
                     std::string_view section, std::string_view key, std::string_view value) {
  IniText ini = parseText(text, encoding);
  std::string keyLine = encode(std::string(key) + "=" + std::string(rtrim(value)), ini.encoding);
  keyLine += kLineEnd;

  auto sectionLines = findSection(ini, section);
  if (!sectionLines) {
    std::string result(text);
    if (result.size() > ini.bodyStart && result.back() != '\n' && result.back() != '\r') {
      result += kLineEnd;
    }
    result += encode("[" + std::string(section) + "]", ini.encoding);
    result += kLineEnd;
    result += keyLine;
    return result;
  }

  std::string wanted = nameKey(key);
  std::optional<std::size_t> existing;
  std::optional<std::size_t> lastKey = sectionLines->header;
  forSectionLines(ini, *sectionLines, [&](std::size_t i) {
    if (ini.parsed[i].kind != Parsed::Kind::kKey) return;
    lastKey = i;
    if (!existing && ini.parsed[i].name == wanted) existing = i;
  });

  std::string result;
  result.reserve(text.size() + keyLine.size() + 2);
  if (existing) {
    const Line& line = ini.lines[*existing];
    result.append(text.substr(0, line.start));
    result += keyLine;
    result.append(text.substr(line.end));
  } else if (!lastKey) {
    // The nameless section without keys: the new key opens the file.
    result.append(text.substr(0, ini.bodyStart));
    result += keyLine;
    result.append(text.substr(ini.bodyStart));
  } else {
    const Line& after = ini.lines[*lastKey];
    result.append(text.substr(0, after.end));
    if (after.contentEnd == after.end) result += kLineEnd;
    result += keyLine;
    result.append(text.substr(after.end));
  }
  return result;
}

}  // namespace

std::string readIniKeyFromText(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view defaultValue) {
  Decoded file = decodedFile(text);
  return readKey(file.text, file.encoding, section, key, defaultValue);
}

IniPairs readIniSectionFromText(std::string_view text, std::string_view section) {
  Decoded file = decodedFile(text);
  return readSection(file.text, file.encoding, section);
}

std::string writeIniKeyToText(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value) {
  // A line break would make two lines of one: another key, or a section, on the next read.
  if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) {
    return std::string(text);
  }
  Decoded file = decodedFile(text);
  std::string updated = writeKey(file.text, file.encoding, section, key, value);
  if (!file.utf16) return updated;
  return "\xFF\xFE" + utf8ToUtf16Le(updated);
}

std::string readIniKey(std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::string_view file) {
  auto native = toNativePath(file);
  std::string bytes;
  if (!native || !readWholeFile(*native, bytes)) return std::string(defaultValue);
  return readIniKeyFromText(bytes, section, key, defaultValue);
}

IniPairs readIniSection(std::string_view section, std::string_view file) {
  auto native = toNativePath(file);
  std::string bytes;
  if (!native || !readWholeFile(*native, bytes)) return {};
  return readIniSectionFromText(bytes, section);
}

bool writeIniKey(std::string_view section, std::string_view key, std::string_view value,
                 std::string_view file) {
  return writeIniKeys({{section, key, value}}, file);
}

bool writeIniKeys(const std::vector<IniKey>& keys, std::string_view file) {
  for (const IniKey& k : keys) {
    if (holdsLineBreak(k.section) || holdsLineBreak(k.key) || holdsLineBreak(k.value)) return false;
  }
  auto native = toNativePath(file);
  if (!native) return false;
  std::lock_guard lock(writeMutex());
  std::string bytes;
  if (!readWholeFile(*native, bytes)) {
    // A missing file is started empty; one that exists but cannot be read is left alone.
    if (detail::nativeStatus(*native)) return false;
  }
  std::string updated = bytes;
  for (const IniKey& k : keys) updated = writeIniKeyToText(updated, k.section, k.key, k.value);
  if (updated == bytes) return true;
  return writeFileAtomically(*native, updated);
}

}  // namespace tavo
