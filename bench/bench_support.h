// What the benchmarks share: a scratch folder removed afterwards, a suite in it for tavo-host,
// and running tavo-host on a script as a child process, timed, with its peak memory.
#pragma once

#include <string>
#include <vector>

namespace tavo::bench {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  // Leaves the folder in place (for a profiler to run the same work again).
  void keep() { keep_ = true; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
  bool keep_ = false;
};

// Writes tavo-host.ini into `folder`: its database suite.db, drive C: its "c" subfolder, batch
// files only recorded, patience for long runs.
void writeHostSettings(const ScratchFolder& folder);

struct HostRun {
  int exitCode = -1;
  double seconds = 0;      // wall-clock, from start to exit
  double cpuSeconds = 0;   // user and system time of the child
  long peakKiB = 0;        // the child's peak resident memory
  std::string transcript;  // its standard output
  std::string errors;      // its standard error
};

// Runs `tavo-host --script FILE` (and `extraArguments`) in `folder` on `script`.
HostRun runHost(const ScratchFolder& folder, const std::string& script,
                const std::vector<std::string>& extraArguments = {});

// Seconds on the monotonic clock.
double now();
// User and system seconds the calling process has used so far.
double cpuTime();

// Stops the program with a message on standard error.
[[noreturn]] void die(const std::string& message);

}  // namespace tavo::bench
