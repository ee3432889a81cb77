#include "platform/short_names.h"

#include <set>

#include "platform/fixed_text.h"
#include "platform/utf8.h"

namespace tavo {
namespace {

constexpr std::size_t kBaseWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kAliasStart = 6;  // characters of BASE in front of "~1" to "~9"

// A character a short name may hold: one the code page holds and the command interpreter
// neither splits at nor takes as its own.
bool isShortNameChar(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  if (c < 0x80) return std::u32string_view(U"#$'()-@_`{}~").find(c) != std::u32string_view::npos;
  if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;  // the letters, not × and ÷
  return std::u32string_view(U"\u0160\u0161\u0152\u0153\u017D\u017E\u0178").find(c) !=
         std::u32string_view::npos;
}

// The characters of a UTF-8 text as (code point, bytes); a malformed byte is no valid character.
template <typename Each>
void forEachChar(std::string_view text, Each each) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto sequence = utf8::sequenceAt(text, pos);
    std::size_t length = sequence.kind == utf8::Sequence::kValid ? sequence.length : 1;
    char32_t c = sequence.kind == utf8::Sequence::kValid
                     ? utf8::decodeValid(text.data() + pos, sequence.length)
                     : 0xFFFD;
    each(c, text.substr(pos, length));
    pos += length;
  }
}

bool allShortNameChars(std::string_view text) {
  bool valid = true;
  forEachChar(text, [&](char32_t c, std::string_view) { valid = valid && isShortNameChar(c); });
  return valid;
}

// The first `width` valid characters of `text`, every other one left out.
std::string validStart(std::string_view text, std::size_t width) {
  std::string start;
  std::size_t count = 0;
  forEachChar(text, [&](char32_t c, std::string_view bytes) {
    if (count < width && isShortNameChar(c)) {
      start += bytes;
      ++count;
    }
  });
  return start;
}

// What an alias of `name` is made of: the start of its base and its extension, upper-cased.
struct AliasParts {
  std::string base;
  std::string extension;
};

AliasParts aliasParts(std::string_view name) {
  std::size_t first = name.find_first_not_of('.');
  std::string_view rest = first == std::string_view::npos ? std::string_view{} : name.substr(first);
  std::size_t dot = rest.rfind('.');
  std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  AliasParts parts{upper(validStart(base, kAliasStart)),
                   upper(validStart(extension, kExtensionWidth))};
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string aliasOf(const AliasParts& parts, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::string alias = cut(parts.base, kBaseWidth - tail.size()) + tail;
  if (!parts.extension.empty()) alias += "." + parts.extension;
  return alias;
}

}  // namespace

bool isShortName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || charCount(base) > kBaseWidth || !allShortNameChars(base)) return false;
  if (dot == std::string_view::npos) return true;
  return !extension.empty() && charCount(extension) <= kExtensionWidth &&
         allShortNameChars(extension);
}

std::map<std::string, std::string> shortNamesOf(const std::vector<std::string>& names) {
  std::map<std::string, std::string> shortNames;
  std::set<std::string> taken;
  std::vector<const std::string*> needAlias;
  for (const auto& name : names) {
    std::string own = upper(name);
    if (isShortName(name) && taken.insert(own).second) {
      shortNames[name] = own;
    } else {
      needAlias.push_back(&name);
    }
  }
  // The next number to try for each start and extension: numbers are only ever taken.
  std::map<std::pair<std::string, std::string>, unsigned> next;
  for (const std::string* name : needAlias) {
    AliasParts parts = aliasParts(*name);
    unsigned& number = next.try_emplace({parts.base, parts.extension}, 1).first->second;
    std::string alias = aliasOf(parts, number);
    while (taken.contains(alias)) alias = aliasOf(parts, ++number);
    taken.insert(alias);
    shortNames[*name] = alias;
    ++number;
  }
  return shortNames;
}

}  // namespace tavo
