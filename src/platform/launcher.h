// Starting a command line without waiting for it: on Windows the command interpreter; here the
// batch files the module writes are run by the suite's batch runner (tavo-batch), as a separate,
// detached process.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tavo {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the command line; true when it was started. Never waits for it.
  virtual bool start(std::string_view commandLine) = 0;
};

// The launcher in force (by default the batch runner's); thread-safe. The host may install its own
// (for instance one that only records) before any window opens; the pointer is not owned and must
// outlive its use. A null pointer puts the default back.
Launcher& launcher();
void setLauncher(Launcher* launcher);

// The launcher that hands a batch file (a suite path, blanks around it and enclosing double
// quotes ignored) to the batch runner "tavo-batch" found in `runnerFolder` or, when that is empty,
// beside the running program. The runner gets the file's native path as its only argument and
// runs in a session of its own, its standard input and outputs on /dev/null, inheriting no other
// open file; no shell is involved. Nobody waits for it, and it leaves no zombie. False when the
// path does not resolve or the runner is missing or cannot be started.
class BatchLauncher : public Launcher {
 public:
  // Told, on a thread of its own, that the runner of a batch file (its native path) has ended.
  using Ended = std::function<void(const std::string& nativeBatchFile)>;

  explicit BatchLauncher(std::string runnerFolder = {});
  bool start(std::string_view commandLine) override;
  // Whom the runs started from now on tell of their end; nobody when empty.
  void whenEnded(Ended ended);

 private:
  std::string runnerFolder_;
  std::mutex mutex_;
  std::shared_ptr<const Ended> ended_;  // guarded by mutex_
};

}  // namespace tavo
