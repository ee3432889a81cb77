// A tavo-host run watched while it works: the test gives it its script, follows the transcript
// as it comes, and meanwhile looks at the running process from outside or kills it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/host_run.h"

namespace tavo::test {

class HostSession {
 public:
  // Starts tavo-host in `workFolder` with the arguments of a script run (scriptArguments), as
  // runHost does.
  HostSession(const std::string& workFolder, const std::vector<std::string>& arguments = {});
  ~HostSession();  // kills the host when it still runs
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Gives the host its whole script (the host reads all of it before it runs a command).
  void give(const std::string& script);
  // Waits until the transcript holds a line starting with `prefix` after the first `skip` such
  // lines; false when the host ended or `timeoutSeconds` passed first.
  bool waitForLine(const std::string& prefix, std::size_t skip = 0, int timeoutSeconds = 60);
  // Waits for the host to end; kills it after `timeoutSeconds`.
  HostRun finish(int timeoutSeconds = 60);
  // Kills the host at once (SIGKILL) and waits for it to be gone.
  void kill();

  pid_t pid() const { return pid_; }
  const std::string& transcript() const { return run_.transcript; }
  const std::string& errors() const { return run_.errors; }

 private:
  // Reads what the host printed for up to `milliseconds`; false when both outputs are closed.
  bool pump(int milliseconds);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool ended_ = false;
  HostRun run_;
};

}  // namespace tavo::test
