// The frame every window procedure of the module is built on: the access check before the window
// opens, the user's rights, the control security read from the suite's security tables, the help
// key (Alt+F11) and the security-definition key (Alt+F12), and the opening and closing order.
//
// A window derives from FramedWindow and fills in the hooks: what it prepares before its window
// opens, after it opens, after the control security, and in its closing step; its own Ask,
// TakeAccepted and the procedures it runs with a request. The frame also gives every window the
// habits they share: which control an event is for, a message with its OK button, the progress.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/progress.h"
#include "module/window_procedures.h"
#include "runtime/dialogs.h"
#include "runtime/window.h"
#include "suite/window_helpers.h"
#include "suite/window_manager.h"

namespace tavo::frame {

namespace detail {
// Made before the window manager, so that the manager can be handed the window.
struct WindowHolder {
  WindowHolder(const rt::WindowDef& def, const std::string& procedure)
      : windowObject(def, procedure) {}
  rt::Window windowObject;
};
}  // namespace detail

class FramedWindow : private detail::WindowHolder, public suite::WindowManager {
 public:
  // The window of the procedure's definition.
  explicit FramedWindow(const module::WindowProcedure& procedure);

  int init() override;
  int kill() override;
  int takeWindowEvent(const rt::Event& event) override;
  // The rights rule: a user without any right runs every child for viewing only.
  int run(int number, int request) override;
  using suite::WindowManager::run;

  const module::WindowProcedure& procedure() const { return procedure_; }
  const std::string& procedureName() const { return procedure_.procedureName; }
  int rightsSum() const { return rightsSum_; }
  const std::vector<std::string>& securedControls() const { return zulQueueCtl_; }

 protected:
  // Between the first two opening steps (the tree keeps the caller's process here).
  virtual void beforeRequest() {}
  // Before the window opens: the cancel control, data files.
  virtual void beforeOpen() {}
  // Right after the window opened.
  virtual void afterOpen() {}
  // After the control security, the last opening step.
  virtual void afterSecurity() {}
  // The window's own closing step, after the platform's.
  virtual void closing() {}
  // A procedure the window runs with a request, after the rights rule.
  virtual int runChild(int number, int request);

  // Registers the control as the window's cancel control.
  void cancelWith(const char* control);

  // Whether the event is for the control named `control` ("?Button4", ignoring case).
  bool is(const rt::Event& event, std::string_view control);
  // A message of this window's procedure with the OK button alone; returns once it is answered.
  void tell(std::string text, rt::Icon icon, std::string caption = "");
  // A file the window writes (a batch file, a settings file, Zul.Ini) could not be written: the
  // user is told so, and the run's error handler counts it, so that a script ends with the
  // data-file errors' exit code; the window's message is the only box.
  void failedToWrite(const std::string& path);

  // The window's own progress bar, bound to its GLO:TREG control.
  ProgressBar& progressBar() { return progressBar_; }
  // A process of `toDo` items on the window's bar, which starts at 0.
  Progress startProgress(long long toDo = 0) { return Progress(window_, progressBar_, toDo); }

 private:
  void applyControlSecurity();
  void askSecurityDefinition();

  const module::WindowProcedure& procedure_;
  ProgressBar progressBar_;
  suite::ToolbarClass toolbar_;
  std::vector<std::string> zulQueueCtl_;
  std::vector<std::pair<std::string, std::string>> zulQueueCmp_;
  std::string securitySwitch_;
  int rightsSum_ = 0;
};

// Runs a window procedure of type W on the calling thread: its window data, its window and its
// manager live for the call; the response goes to the thread's GLOBALRESPONSE.
template <class W>
void runProcedure() {
  W window;
  suite::runWindow(window);
}

}  // namespace tavo::frame
