// Runs tavo-host on a script, as a separate process in a working folder, and collects what it
// printed: the end-to-end harness of the script tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavo::test {

struct HostRun {
  int exitCode = -1;       // the process's exit code; -1 when it was killed or timed out
  std::string transcript;  // standard output
  std::string errors;      // standard error

  // The transcript's lines that start with `prefix` ("open ", "message ").
  std::vector<std::string> lines(const std::string& prefix = {}) const;
  bool has(const std::string& line) const;
};

// What a failed check shows of a run, so that it explains itself: the exit code, the error lines
// of the transcript and the end of it, and standard error.
std::ostream& operator<<(std::ostream& out, const HostRun& run);

// The arguments of a script run: `--script -`, then `--backend B` when TAVO_TEST_BACKEND is B (the
// script tests run once more through the Qt backend, tests/CMakeLists.txt), then `extraArguments`.
std::vector<std::string> scriptArguments(const std::vector<std::string>& extraArguments);

// Runs tavo-host with the arguments of a script run in `workFolder` with `script` on standard
// input, with `environment` ("NAME=VALUE") added to the test's own; kills it after
// `timeoutSeconds`.
HostRun runHost(const std::string& workFolder, const std::string& script,
                const std::vector<std::string>& extraArguments = {}, int timeoutSeconds = 120,
                const std::vector<std::string>& environment = {});

// Starts a program (`argv[0]` its path) in `workFolder`, its input and outputs on /dev/null,
// `environment` ("NAME=VALUE") added to the test's own; its process id, or -1.
int startProgram(const std::vector<std::string>& argv, const std::string& workFolder,
                 const std::vector<std::string>& environment = {});

// Runs tavo-host with exactly `arguments` in `workFolder`, `input` on standard input, with
// `environment` added to the test's.
HostRun runHostWith(const std::string& workFolder, const std::vector<std::string>& arguments,
                    const std::string& input = {}, int timeoutSeconds = 120,
                    const std::vector<std::string>& environment = {});

// The folder holding the built programs and libraries.
std::string binFolder();

}  // namespace tavo::test
