// A tavo-host that runs its script while the test goes on and watches its transcript: one of
// several workstations at once.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/host_run.h"

namespace tavo::test {

class HostProcess {
 public:
  // Starts `tavo-host --script -` in `workFolder` on `script` (read whole before it runs).
  HostProcess(const std::string& workFolder, const std::string& script);
  // Kills the host when the test did not finish it.
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Waits until a transcript line starts with `prefix`; false when none came in time.
  bool waitFor(const std::string& prefix, std::chrono::seconds patience = std::chrono::seconds(60));
  // Waits for the host to end.
  HostRun finish(std::chrono::seconds patience = std::chrono::seconds(120));

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavo::test
