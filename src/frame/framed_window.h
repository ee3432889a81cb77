// The frame every window procedure of the module is built on: the access check before the window
// opens, the user's rights, the control security read from the suite's security tables, the help
// key (Alt+F11) and the security-definition key (Alt+F12), and the opening and closing order.
//
// A window derives from FramedWindow and fills in the hooks: what it prepares before its window
// opens, after it opens, after the control security, and in its closing step; its own Ask,
// TakeAccepted and the procedures it runs with a request.
#pragma once

#include <string>
#include <vector>

#include "frame/procedures.h"
#include "frame/progress.h"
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
  FramedWindow(const ProcedureInfo& info, const rt::WindowDef& def);

  int init() override;
  int kill() override;
  int takeWindowEvent(const rt::Event& event) override;
  // The rights rule: a user without any right runs every child for viewing only.
  int run(int number, int request) override;
  using suite::WindowManager::run;

  const ProcedureInfo& info() const { return info_; }
  const std::string& procedureName() const { return info_.procedureName; }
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

  // The window's own progress bar, bound to its GLO:TREG control.
  ProgressBar& progressBar() { return progressBar_; }
  // Moves the bar and redisplays.
  void showProgress(long long percent);

 private:
  void applyControlSecurity();
  void askSecurityDefinition();

  const ProcedureInfo& info_;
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
