// Runs a script against the module's windows and writes the transcript. Runs on the host's main
// thread (thread 1): before each command it waits until every window is waiting for an event (or
// for a dialog's answer), and takes the notifications the windows sent to thread 1.
#pragma once

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/script/script_dialogs.h"
#include "runtime/script/script_parser.h"

namespace tavo::rt {

class WindowCore;

// What the script needs of the host: the suite's shared values and its callable names.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // An error text, or nothing when the value was set.
  virtual std::optional<std::string> setValue(const std::string& name,
                                              const std::string& value) = 0;
  // What the value shows, or nothing when there is no value of that name.
  virtual std::optional<std::string> value(const std::string& name) = 0;
  struct CallResult {
    bool known = false;
    std::optional<std::string> result;  // printed after "->"; nothing for procedures without one
    std::string error;
  };
  // Calls an export on the calling thread.
  virtual CallResult call(const std::string& name, const std::vector<std::string>& arguments) = 0;
  // Starts a window procedure on a new thread, opened with `request` (the new thread's
  // GLOBALREQUEST); its number, or 0 with `error` set.
  virtual int start(const std::string& name, int request, std::string& error) = 0;
};

class ScriptRunner {
 public:
  ScriptRunner(ScriptHost& host, std::chrono::seconds patience);
  ~ScriptRunner();

  // Runs every line; returns the exit code (0, or 1 after the error message on standard error).
  // Ends the process itself when a window's thread finds the script wrong.
  int run(std::istream& script, const std::string& scriptName);

  ScriptDialogs& dialogs() { return dialogs_; }

  // Called on the runner's thread each time the run has settled after a command (and once more
  // after the last), so that a backend can show and picture what the command did.
  void setAfterCommand(std::function<void()> hook) { afterCommand_ = std::move(hook); }

 private:
  // Waits until the run is quiet and prints the notifications for thread 1; false when the
  // patience ran out.
  bool settle();
  // Settles, then keeps waiting while windows are open and a thread still works responsively (a
  // long process that takes events between its steps); the windows still open then.
  std::string stillOpenAfterWork();
  std::optional<std::string> execute(const ScriptCommand& command);
  std::optional<std::string> onWindow(const ScriptCommand& command);
  std::shared_ptr<WindowCore> target(const std::string& procedure, std::string& error) const;
  void show(WindowCore& window, int control, const std::string& asWritten) const;
  [[noreturn]] void fail(const std::string& message) const;

  ScriptHost& host_;
  std::chrono::seconds patience_;
  ScriptDialogs dialogs_;
  std::function<void()> afterCommand_;
  std::string scriptName_;
  int line_ = 0;
};

}  // namespace tavo::rt
