/*
 * Keeps the locked side of a window: a mirror of its controls and a queue of events for its
 * procedure. A control action takes the lock, checks that the window and the control can take it,
 * queues an acceptance for entries still typed into, and then queues its own event and wakes the
 * waiting procedure. A refused action queues nothing and leaves the mirror as it was. Some actions
 * also change the mirror at once and raise the revision, while others only queue. One control
 * index serves the definitions, the views, the typed flags and the events alike.
 */
#include "runtime/window_core.h"

#include <atomic>

#include "platform/fixed_text.h"

namespace tavo::rt {

namespace {

// Tells whether a control works by rows. A drop list does so only when a list is bound to it; one
// with fixed items has no rows and is accepted by its value instead.
bool isListKind(const ControlDef& def) {
  return def.kind == ControlKind::kList || def.kind == ControlKind::kTree ||
         (def.kind == ControlKind::kDropList && !def.list.empty());
}

// One total for all windows. Each window has its own mutex, so no single lock covers this number
// and it has to be atomic.
std::atomic<long> pendingEvents{0};

}  // namespace

long queuedEvents() {
  return pendingEvents.load();
}

std::string refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNone:
      return "";
    case Refusal::kHidden:
      return "hidden";
    case Refusal::kDisabled:
      return "disabled";
    case Refusal::kNotForThisControl:
      return "not for this control";
    case Refusal::kNoSuchRow:
      return "no such row";
    case Refusal::kNoSuchItem:
      return "no such item";
    case Refusal::kClosed:
      return "closed";
    case Refusal::kNotAlerted:
      return "not alerted";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so that a compiler
  // can warn about an enumerator left out.
  return "";
}

bool WindowCore::takesValue(ControlKind kind) {
  return kind == ControlKind::kEntry || kind == ControlKind::kDropList ||
         kind == ControlKind::kCheck;
}

// Only the total is lowered here, not the queue. Whoever removes events from `events_` must pass
// the same number, or `queuedEvents` drifts for the rest of the process.
void WindowCore::eventsTaken(long count) {
  pendingEvents.fetch_sub(count);
}

// The definition is held by reference and the views point at its controls, so it must outlive the
// core and not be changed while the core lives. `flat_`, `views_` and `typed_` get the same size
// and order here and must keep them. Name and text are copied, so that a change to the mirror
// leaves the definition alone.
WindowCore::WindowCore(const WindowDef& def, std::string procedure, int thread)
    : def_(def), procedure_(std::move(procedure)), thread_(thread), flat_(flatten(def)) {
  views_.resize(flat_.size());
  typed_.assign(flat_.size(), false);
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    views_[i].def = flat_[i].def;
    views_[i].parent = flat_[i].parent;
    views_[i].name = flat_[i].def->effectiveName();
    views_[i].text = flat_[i].def->text;
  }
  caption_ = def.caption;
}

std::string WindowCore::caption() const {
  std::lock_guard lock(mutex_);
  return caption_;
}

bool WindowCore::hidden() const {
  std::lock_guard lock(mutex_);
  return hidden_;
}

bool WindowCore::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// Reading clears the request, so with two readers only the first one sees it.
bool WindowCore::frontRequested() {
  std::lock_guard lock(mutex_);
  bool front = front_;
  front_ = false;
  return front;
}

// Returns a copy, which stays valid after the lock is released but does not follow later changes.
// An index out of range, negative ones included, makes `at` throw.
ControlView WindowCore::control(int index) const {
  std::lock_guard lock(mutex_);
  return views_.at(static_cast<std::size_t>(index));
}

std::vector<ControlView> WindowCore::controls() const {
  std::lock_guard lock(mutex_);
  return views_;
}

// Walks from the control up to the top, where the parent is -1, and stops at the first hidden one:
// a button in a hidden group is hidden though its own flag is still set. The caller holds the
// lock, which is not recursive, and passes an index within range.
bool WindowCore::visibleLocked(int index) const {
  for (int i = index; i >= 0; i = views_[static_cast<std::size_t>(i)].parent) {
    if (!views_[static_cast<std::size_t>(i)].visible) return false;
  }
  return true;
}

bool WindowCore::enabledLocked(int index) const {
  for (int i = index; i >= 0; i = views_[static_cast<std::size_t>(i)].parent) {
    if (!views_[static_cast<std::size_t>(i)].enabled) return false;
  }
  return true;
}

bool WindowCore::effectivelyVisible(int index) const {
  std::lock_guard lock(mutex_);
  return visibleLocked(index);
}

bool WindowCore::effectivelyEnabled(int index) const {
  std::lock_guard lock(mutex_);
  return enabledLocked(index);
}

int WindowCore::focus() const {
  std::lock_guard lock(mutex_);
  return focus_;
}

unsigned long long WindowCore::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

// A leading '?' makes it a search by name; anything else is compared with the captions, so a
// control without a caption is found only by name. The first match in control order wins when
// several controls show the same text.
std::optional<int> WindowCore::find(std::string_view nameOrText) const {
  std::lock_guard lock(mutex_);
  bool byName = !nameOrText.empty() && nameOrText.front() == '?';
  for (std::size_t i = 0; i < views_.size(); ++i) {
    const auto& v = views_[i];
    if (byName) {
      if (sameName(v.name, nameOrText)) return static_cast<int>(i);
    } else if (!v.text.empty() && sameName(withoutAccessMark(v.text), nameOrText)) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

// The lock held by the caller makes the count and the push one step for whoever takes events under
// it. A woken waiter goes on only once the caller lets the lock go.
void WindowCore::queue(Event event) {
  pendingEvents.fetch_add(1);
  events_.push_back(std::move(event));
  wake_.notify_all();
}

// Accepts the typed entries in control order, not in the order of typing. Each event carries its
// own copy of the value, so a later change of the mirror cannot alter it. `except` is the control
// whose own action is under way and which queues its own acceptance; -1 spares none.
void WindowCore::leaveTypedEntries(int except) {
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    if (!typed_[i] || static_cast<int>(i) == except) continue;
    typed_[i] = false;
    Event e;
    e.kind = EventKind::kAccepted;
    e.control = static_cast<int>(i);
    e.value = views_[i].value;
    queue(std::move(e));
  }
}

// The order counts: the index is checked before the parent walks use it, and a control both hidden
// and disabled is reported as hidden.
Refusal WindowCore::checkTakes(int control) const {
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  if (control < 0 || static_cast<std::size_t>(control) >= views_.size()) {
    return Refusal::kNotForThisControl;
  }
  if (!visibleLocked(control)) return Refusal::kHidden;
  if (!enabledLocked(control)) return Refusal::kDisabled;
  return Refusal::kNone;
}

void WindowCore::changed() {
  ++revision_;
}

// Typing in an entry queues nothing; it replaces the value and sets the typed flag, so typing
// twice still ends in one acceptance. Typing into a second entry does not accept the first: both
// wait for the next action that leaves them.
Refusal WindowCore::userType(int control, std::string_view text) {
  std::shared_ptr<WindowCore> self;
  {
    std::lock_guard lock(mutex_);
    if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
    auto& view = views_[static_cast<std::size_t>(control)];
    const ControlDef& def = *view.def;
    if (def.kind == ControlKind::kEntry) {
      view.value = std::string(text);
      typed_[static_cast<std::size_t>(control)] = true;
      changed();
      return Refusal::kNone;
    }
    if (def.kind != ControlKind::kDropList) return Refusal::kNotForThisControl;
    // Choosing in a drop list accepts it at once.
    if (!def.list.empty()) {
      for (std::size_t r = 0; r < view.rows.size(); ++r) {
        if (!view.rows[r].cells.empty() && sameName(view.rows[r].cells[0], text)) {
          // Entries are left only once a row has matched, so a refused choice queues nothing. The
          // event carries the row counted from 1 (index 0 becomes row 1) and no value.
          leaveTypedEntries(control);
          Event e;
          e.kind = EventKind::kAccepted;
          e.control = control;
          e.row = static_cast<int>(r) + 1;
          queue(std::move(e));
          return Refusal::kNone;
        }
      }
      return Refusal::kNoSuchItem;
    }
    for (const auto& item : def.items) {
      if (sameName(item, text)) {
        leaveTypedEntries(control);
        // The item's own spelling is kept, not the user's: "manual" is stored and sent as
        // "Manual".
        view.value = item;
        changed();
        Event e;
        e.kind = EventKind::kAccepted;
        e.control = control;
        e.value = item;
        queue(std::move(e));
        return Refusal::kNone;
      }
    }
    return Refusal::kNoSuchItem;
  }
}

Refusal WindowCore::userAccept(int control) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  // Kinds that cannot be accepted are listed and the rest pass, so a new kind is acceptable unless
  // it is added here.
  switch (view.def->kind) {
    case ControlKind::kPrompt:
    case ControlKind::kText:
    case ControlKind::kGroup:
    case ControlKind::kSheet:
    case ControlKind::kTab:
    case ControlKind::kProgress:
      return Refusal::kNotForThisControl;
    default:
      break;
  }
  leaveTypedEntries(control);
  // The call above spared this control; without clearing its flag, the next action would accept it
  // a second time.
  typed_[static_cast<std::size_t>(control)] = false;
  Event e;
  e.kind = EventKind::kAccepted;
  e.control = control;
  // A drop list bound to a list sends its selected row in place of a value, and a button sends
  // neither. The row is 0 when nothing is selected.
  if (takesValue(view.def->kind) && view.def->list.empty()) e.value = view.value;
  if (isListKind(*view.def)) e.row = view.selected;
  queue(std::move(e));
  return Refusal::kNone;
}

// Sets the given state rather than toggling it, so ticking a ticked box queues an acceptance all
// the same.
Refusal WindowCore::userCheck(int control, bool ticked) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kCheck) return Refusal::kNotForThisControl;
  leaveTypedEntries(control);
  // One character, not a literal: GCC 12 takes the literal's copy for an overlapping one.
  view.value.assign(1, ticked ? '1' : '0');
  changed();
  Event e;
  e.kind = EventKind::kAccepted;
  e.control = control;
  e.value = view.value;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::userSelect(int control, int row) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (!isListKind(*view.def)) return Refusal::kNotForThisControl;
  // Rows count from 1, so an empty list refuses every row. Testing for less than 1 first keeps a
  // negative row from being cast to a huge unsigned number.
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.control = control;
  e.row = row;
  // A drop list's choice is its acceptance; a list's or tree's is a new selection, shown at once
  // so that an acceptance queued right behind it (a double click) carries the new row.
  if (view.def->kind == ControlKind::kDropList) {
    e.kind = EventKind::kAccepted;
  } else {
    e.kind = EventKind::kNewSelection;
    view.selected = row;
    changed();
  }
  queue(std::move(e));
  return Refusal::kNone;
}

// Leaves the mirror alone: right after the call the row's `marked` still reads as before.
Refusal WindowCore::userMark(int control, int row) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kList || !view.def->marks) {
    return Refusal::kNotForThisControl;
  }
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.kind = EventKind::kMark;
  e.control = control;
  e.row = row;
  queue(std::move(e));
  return Refusal::kNone;
}

// The event carries the wanted state, not a new level, so asking twice for the same state does not
// flip it back.
Refusal WindowCore::userExpand(int control, int row, bool expanded) {
  std::lock_guard lock(mutex_);
  if (Refusal r = checkTakes(control); r != Refusal::kNone) return r;
  auto& view = views_[static_cast<std::size_t>(control)];
  if (view.def->kind != ControlKind::kTree) return Refusal::kNotForThisControl;
  if (row < 1 || static_cast<std::size_t>(row) > view.rows.size()) return Refusal::kNoSuchRow;
  leaveTypedEntries(control);
  Event e;
  e.kind = EventKind::kTreeLevel;
  e.control = control;
  e.row = row;
  e.expanded = expanded;
  queue(std::move(e));
  return Refusal::kNone;
}

// A key belongs to the window and not to a control, so only the window's state and the set of
// alerted keys are checked.
Refusal WindowCore::userKey(Key key) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  if (!alerted_.count(key)) return Refusal::kNotAlerted;
  leaveTypedEntries(-1);
  Event e;
  e.kind = EventKind::kAlertKey;
  e.key = key;
  queue(std::move(e));
  return Refusal::kNone;
}

// Only asks: `closed_` is not set here, so further actions are still taken, and queued behind this
// event, until the window is really closed.
Refusal WindowCore::userClose() {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  if (hidden_) return Refusal::kHidden;
  leaveTypedEntries(-1);
  Event e;
  e.kind = EventKind::kCloseWindow;
  queue(std::move(e));
  return Refusal::kNone;
}

// The size is stored in the window and not in the event. After two quick resizes both events are
// queued, but only the last size is left to read.
Refusal WindowCore::userResize(int width, int height) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  windowWidth_ = width;
  windowHeight_ = height;
  Event e;
  e.kind = EventKind::kResized;
  queue(std::move(e));
  return Refusal::kNone;
}

Refusal WindowCore::postNumbered(int number) {
  std::lock_guard lock(mutex_);
  if (closed_) return Refusal::kClosed;
  Event e;
  e.kind = EventKind::kPosted;
  e.number = number;
  queue(std::move(e));
  return Refusal::kNone;
}

}  // namespace tavo::rt
