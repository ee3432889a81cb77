// The side of an open window that everybody but its procedure reaches: the script driver and a
// real window on the GUI thread read what the controls show (the mirror) and queue what the user
// does, under the window's lock. The procedure's side is `Window` (runtime/window.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/event.h"
#include "runtime/list_source.h"
#include "runtime/window_def.h"

namespace tavo::rt {

class Window;
class ControlRef;

struct RowView {
  std::vector<std::string> cells;
  bool marked = false;
  int level = 1;
  RowColours colours;
};

// What one control shows, as the other side sees it.
struct ControlView {
  const ControlDef* def = nullptr;
  int parent = -1;
  std::string name;     // the name the control answers to
  std::string text;     // its caption, as changed by the procedure
  std::string value;    // what it shows
  bool visible = true;  // its own property; see WindowCore::effectivelyVisible
  bool enabled = true;
  bool required = false;
  int selected = 0;  // lists and trees: the selected row, from 1; 0 for none
  int width = 0;     // set by a resize, 0 otherwise
  int height = 0;
  std::vector<RowView> rows;  // lists, trees and list-bound drop lists
};

// Events queued in all windows and not yet taken by their procedures.
long queuedEvents();

enum class Refusal {
  kNone,
  kHidden,
  kDisabled,
  kNotForThisControl,
  kNoSuchRow,
  kNoSuchItem,
  kClosed,
  kNotAlerted
};
std::string refusalText(Refusal refusal);

class WindowCore {
 public:
  WindowCore(const WindowDef& def, std::string procedure, int thread);

  const WindowDef& def() const { return def_; }
  const std::string& procedure() const { return procedure_; }
  int thread() const { return thread_; }

  // The other side's reading, under the lock.
  std::string caption() const;
  bool hidden() const;
  bool closed() const;
  bool frontRequested();  // true once after the procedure asked to be brought forward
  std::size_t controlCount() const { return flat_.size(); }
  ControlView control(int index) const;
  std::vector<ControlView> controls() const;
  bool effectivelyVisible(int index) const;
  bool effectivelyEnabled(int index) const;
  int focus() const;
  // Changes with every redisplay or property change: a backend repaints when it moved.
  unsigned long long revision() const;

  // A control by its name ("?Button4", "?glo:modelotpwi", ignoring case), or by the text it shows
  // ("Verificar", "Aceptar Cambios", ignoring case and the access-key mark).
  std::optional<int> find(std::string_view nameOrText) const;

  // What the user does. Each checks that the control can take it (a hidden or disabled control,
  // or any control of a hidden window, takes nothing) and queues the events that follow. An entry
  // the user typed into is accepted (left) before any other event of the window, as moving the
  // focus away accepts it.
  Refusal userType(int control, std::string_view text);
  Refusal userAccept(int control);
  Refusal userCheck(int control, bool ticked);
  Refusal userSelect(int control, int row);
  Refusal userMark(int control, int row);
  // Expands or contracts row `row` of a tree: its level turns positive or negative.
  Refusal userExpand(int control, int row, bool expanded);
  Refusal userKey(Key key);
  Refusal userClose();
  Refusal userResize(int width, int height);
  // The host posts a numbered event, to a hidden window too (it may ask it to show itself).
  Refusal postNumbered(int number);

 private:
  friend class Window;
  friend class ControlRef;

  // Whether the user's value of a control of this kind reaches its variable.
  static bool takesValue(ControlKind kind);
  // `count` queued events left the window's queue: taken by its procedure, or dropped at close.
  static void eventsTaken(long count);

  void queue(Event event);                // lock held
  void leaveTypedEntries(int except);     // lock held
  Refusal checkTakes(int control) const;  // lock held
  bool visibleLocked(int index) const;
  bool enabledLocked(int index) const;
  void changed();  // lock held

  const WindowDef& def_;
  const std::string procedure_;
  const int thread_;
  std::vector<FlatControl> flat_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Event> events_;
  std::vector<ControlView> views_;
  std::vector<bool> typed_;  // typed into and not accepted yet
  std::set<Key> alerted_;
  std::string caption_;
  bool hidden_ = false;
  bool closed_ = false;
  bool front_ = false;
  int focus_ = -1;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  unsigned long long revision_ = 0;
};

}  // namespace tavo::rt
