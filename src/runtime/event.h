// The events a window's procedure takes from its queue.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo::rt {

enum class EventKind {
  kAccepted,      // a control was accepted: a button pressed, an entry left, an item chosen
  kNewSelection,  // another row of a list or tree was selected
  kAlertKey,      // an alerted key was pressed
  kCloseWindow,   // the window is asked to close
  kPosted,        // a numbered event posted by the host or the procedure (99999, 1024)
  kResized,       // the window was resized
  kMark,          // the user toggled a row's mark (taken by the runtime, never handed on)
  kTreeLevel,     // the user expanded or contracted a tree row (taken by the runtime likewise)
};

enum class Key { kNone, kAltF11, kAltF12, kEnter, kEscape };

std::optional<Key> parseKey(std::string_view name);  // "Alt+F11", ignoring case
std::string keyName(Key key);

struct Event {
  EventKind kind = EventKind::kAccepted;
  int control = -1;  // index of the control in its window, -1 for window events
  Key key = Key::kNone;
  int number = 0;         // of a posted event
  int row = 0;            // of a selection, a mark or a tree level, from 1
  bool expanded = false;  // of a tree level: the row was expanded (else contracted)
  // The value the user gave the control, taken when the event was queued.
  std::optional<std::string> value;
};

}  // namespace tavo::rt
