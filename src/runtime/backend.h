// A window backend: what shows the runtime's windows to somebody. The headless backend shows
// nothing (scripts drive it); the Qt backend makes real windows. Calls come from the windows'
// threads; a backend marshals them to wherever it draws.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/dialogs.h"

namespace tavo::rt {

class WindowCore;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void windowOpened(const std::shared_ptr<WindowCore>& window) = 0;
  // Something the window shows changed; cheap, and a backend may coalesce many into one repaint.
  virtual void windowChanged(const std::shared_ptr<WindowCore>& window) = 0;
  virtual void windowClosed(const std::shared_ptr<WindowCore>& window) = 0;

  // Asks the user; blocks the calling thread (only it) until the answer.
  virtual Button askMessage(const MessageRequest& request) = 0;
  virtual std::optional<std::string> askFile(const FileDialogRequest& request) = 0;

  // A process's result line; a backend that shows windows shows it somewhere the user looks.
  // Called from any thread, with the runtime's lock held: it must not wait or call back.
  virtual void notice(const Notice& /*notice*/) {}

  // A dialog the script answered; a backend may show it (for a screenshot) before it goes.
  virtual void scriptedMessage(const MessageRequest& /*request*/, Button /*answer*/) {}
  virtual void scriptedFile(const FileDialogRequest& /*request*/,
                            const std::optional<std::string>& /*answer*/) {}
};

}  // namespace tavo::rt
