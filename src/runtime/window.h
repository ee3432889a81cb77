// An open window of the runtime.
//
// A window has two sides. Its procedure owns it on the procedure's thread through `Window`: binds
// the variables and lists its controls show, opens and closes it, takes events, redisplays,
// changes control properties. Everybody else (the script driver, a real window on the GUI thread)
// reaches it through `WindowCore`, which is shared and locked: they read what the controls show
// (the mirror) and queue what the user does. Variables are touched only on the procedure's thread:
// the mirror is filled from them when the window is redisplayed (and before every wait for an
// event), and the user's values reach them only through the events the procedure takes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/event.h"
#include "runtime/list_source.h"
#include "runtime/variable.h"
#include "runtime/window_core.h"
#include "runtime/window_def.h"

namespace tavo::rt {

class Window;

// One control of a window, on the procedure's side.
class ControlRef {
 public:
  ControlRef(Window& window, int index) : window_(&window), index_(index) {}

  void hide();
  void unhide();
  void enable();
  void disable();
  bool visible() const;  // its own property
  bool enabled() const;
  void setRequired(bool required);
  bool required() const;
  // Moves the focus to the control.
  void focus();
  // Selects row `row` (from 1) of a list or tree.
  void selectRow(int row);
  int selectedRow() const;
  void setText(std::string text);
  void resize(int width, int height);
  int index() const { return index_; }
  const std::string& name() const;

 private:
  Window* window_;
  int index_;
};

class Window {
 public:
  Window(const WindowDef& def, std::string procedure);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Binds the variables and lists the controls name; every control's binding must be there
  // before `open`.
  void bind(const std::string& variable, Variable& value);
  void bindList(const std::string& list, ListSource& source);

  // Shows the window: it joins the runtime's open windows and the transcript says "open".
  void open();
  bool isOpen() const { return opened_ && !closedByProcedure_; }
  // Closes it; the transcript says "close" with the procedure's response.
  void close(int response);

  // Redisplays, then waits for the next event and does the runtime's part of it (an accepted
  // control's value goes into its variable, a selection moves, a mark toggles) before handing it
  // over. Marks and tree levels are done here and never handed over.
  Event waitEvent();
  // The next event if one is queued, without waiting; used by work that stays responsive.
  std::optional<Event> pollEvent();
  // Queues an event from the procedure itself.
  void post(Event event);
  void postClose();

  // Shows every control's variable and list again.
  void display();
  // Takes what the controls show into their variables (entries, drop lists, check boxes).
  void update();

  ControlRef control(std::string_view name);
  std::optional<ControlRef> findControl(std::string_view name);
  const ControlDef& controlDef(int index) const {
    return *core_->flat_[static_cast<std::size_t>(index)].def;
  }
  std::vector<int> controlsOfKind(ControlKind kind) const;
  std::size_t controlCount() const { return core_->flat_.size(); }

  void setCaption(std::string caption);
  // Leaves the one-line result of a process that ended (Runtime::notice), in the window's name.
  void notice(std::string text);
  void hideWindow();
  void showWindow();
  void bringToFront();
  bool hidden() const { return core_->hidden(); }
  void alert(Key key);
  std::pair<int, int> size() const;

  const std::string& procedure() const { return core_->procedure(); }
  const std::shared_ptr<WindowCore>& core() const { return core_; }

 private:
  friend class ControlRef;
  Event take(Event event);
  void setFlag(int index, bool ControlView::*flag, bool value);

  std::shared_ptr<WindowCore> core_;
  std::map<std::string, Variable*> variables_;  // by upper-case name
  std::map<std::string, ListSource*> lists_;
  std::vector<Variable*> controlVariables_;  // per control, or null
  std::vector<ListSource*> controlLists_;
  std::vector<unsigned long long> listVersions_;
  bool opened_ = false;
  bool closedByProcedure_ = false;
};

}  // namespace tavo::rt
