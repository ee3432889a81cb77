// Starting a command line without waiting for it: on Windows the command interpreter; here the
// batch files the module writes are run by the suite's batch runner (tavo-batch), as a separate,
// detached process.
#pragma once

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
// (for instance one that only records) before any window opens; the pointer is not owned.
Launcher& launcher();
void setLauncher(Launcher* launcher);

// The launcher that hands a batch file (a suite path) to the batch runner found beside the running
// program or in `runnerFolder`.
class BatchLauncher : public Launcher {
 public:
  explicit BatchLauncher(std::string runnerFolder = {});
  bool start(std::string_view commandLine) override;

 private:
  std::string runnerFolder_;
};

}  // namespace tavo
