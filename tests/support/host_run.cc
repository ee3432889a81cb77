/*
 * Finds the host's binaries, builds its arguments and lets tests search and print a run's result.
 * lines splits the transcript afresh on each call, and both has and the printing operator build on
 * it.
 */
#include "tests/support/host_run.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tavo::test {

std::string binFolder() {
  if (const char* bin = std::getenv("TAVO_BIN")) return bin;
  return TAVO_BIN_DIR;
}

std::vector<std::string> HostRun::lines(const std::string& prefix) const {
  std::vector<std::string> found;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);) {
    // Position 0 limits the match to the start of the line; an empty prefix keeps each line.
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

bool HostRun::has(const std::string& line) const {
  for (const auto& l : lines()) {
    if (l == line) return true;
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const HostRun& run) {
  constexpr std::size_t kLastLines = 40;
  std::vector<std::string> all = run.lines();
  out << "tavo-host exit code " << run.exitCode << "\n";
  for (const std::string& line : run.lines("error ")) out << line << "\n";
  out << "--- the transcript's last " << std::min(all.size(), kLastLines) << " of " << all.size()
      << " lines\n";
  // With 100 lines this starts at index 60 and prints 40; with 25 it starts at 0, since the
  // unsigned subtraction would wrap around.
  for (std::size_t i = all.size() > kLastLines ? all.size() - kLastLines : 0; i < all.size(); ++i) {
    out << all[i] << "\n";
  }
  return out << "--- standard error\n" << run.errors;
}

std::vector<std::string> scriptArguments(const std::vector<std::string>& extraArguments) {
  std::vector<std::string> args = {"--script", "-"};
  // A variable that is set but empty counts as unset, so no --backend without a value is passed.
  if (const char* backend = std::getenv("TAVO_TEST_BACKEND"); backend && *backend) {
    args.insert(args.end(), {"--backend", backend});
  }
  args.insert(args.end(), extraArguments.begin(), extraArguments.end());
  return args;
}

HostRun runHost(const std::string& workFolder, const std::string& script,
                const std::vector<std::string>& extraArguments, int timeoutSeconds,
                const std::vector<std::string>& environment) {
  return runHostWith(workFolder, scriptArguments(extraArguments), script, timeoutSeconds,
                     environment);
}

}  // namespace tavo::test
