// How the POSIX test support starts a program (host_run_posix.cc, host_session.cc): one
// posix_spawn, its standard input and outputs on pipes or on /dev/null.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavo::test::detail {

struct StartedProgram {
  pid_t pid = -1;
  int input = -1, output = -1, errors = -1;  // this side of the pipes; -1 when not piped
};

// Starts `argv` (`argv[0]` its path) in `workFolder` with `environment` ("NAME=VALUE") added to
// the test's own, its standard input and outputs on pipes when `piped`, else on /dev/null. Every
// pipe is closed on exec, so that no other program started meanwhile holds one open. Throws when
// it cannot start it.
StartedProgram startProgramWith(const std::vector<std::string>& argv, const std::string& workFolder,
                                const std::vector<std::string>& environment, bool piped);

}  // namespace tavo::test::detail
