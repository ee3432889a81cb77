// The window runtime in force: its backend, the open windows in the order they opened, and the
// dialogs. One per process; every member is safe to call from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/backend.h"
#include "runtime/dialogs.h"

namespace tavo::rt {

class WindowCore;

class Runtime {
 public:
  // The backend that shows windows (by default the headless one); not owned.
  static void setBackend(Backend* backend);
  static Backend& backend();
  // Who answers dialogs instead of the user (a script); null for the user. Not owned.
  static void setAnswerer(DialogAnswerer* answerer);

  // Asks on the calling thread; the transcript records the dialog and its answer.
  static Button message(const MessageRequest& request);
  static std::optional<std::string> fileDialog(const FileDialogRequest& request);
  // Says a process's result: the transcript's `notice` line and the backend; never waits.
  static void notice(const Notice& notice);

  // The windows that are open, oldest first.
  static std::vector<std::shared_ptr<WindowCore>> openWindows();
  static void windowOpened(const std::shared_ptr<WindowCore>& window);
  static void windowClosed(const std::shared_ptr<WindowCore>& window);
  static void windowChanged(const std::shared_ptr<WindowCore>& window);
};

// The backend of runs without a display: nothing is shown, and a dialog that only a user could
// answer is an error of the run (there is nobody to answer it).
class HeadlessBackend : public Backend {
 public:
  void windowOpened(const std::shared_ptr<WindowCore>&) override {}
  void windowChanged(const std::shared_ptr<WindowCore>&) override {}
  void windowClosed(const std::shared_ptr<WindowCore>&) override {}
  Button askMessage(const MessageRequest& request) override;
  std::optional<std::string> askFile(const FileDialogRequest& request) override;
};

}  // namespace tavo::rt
