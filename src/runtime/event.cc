/*
 * Translates keys to names and back through one table, so both directions agree. kNone has no row
 * in it: `keyName` falls through to "None", while `parseKey` gives nothing for that word.
 */
#include "runtime/event.h"

#include "platform/fixed_text.h"

namespace tavo::rt {

namespace {

struct KeyName {
  Key key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {Key::kAltF11, "Alt+F11"},
    {Key::kAltF12, "Alt+F12"},
    {Key::kEnter, "Enter"},
    {Key::kEscape, "Escape"},
};

}  // namespace

std::optional<Key> parseKey(std::string_view name) {
  for (const auto& k : kKeyNames) {
    if (sameName(name, k.name)) return k.key;
  }
  return std::nullopt;
}

std::string keyName(Key key) {
  for (const auto& k : kKeyNames) {
    if (k.key == key) return k.name;
  }
  return "None";
}

}  // namespace tavo::rt
