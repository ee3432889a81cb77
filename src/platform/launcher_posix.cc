/*
 * Finds the runner in a folder, starts it through posix_spawn with fresh standard streams and
 * signal state, and later reaps it. The number startDetached returns is the child's process id,
 * and awaitEnd takes that same number; until it is waited for, an ended child stays a zombie.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/launcher_system.h"

extern char** environ;

namespace tavo::detail {

std::string runningProgramFolder() {
  std::string path(4096, '\0');
  // readlink adds no terminating zero, so the returned length alone says where the path ends.
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return ".";
  path.resize(static_cast<std::size_t>(length));
  auto slash = path.rfind('/');
  // For "/tavo" the slash is at 0 and substr would give an empty folder, hence "/"; "/opt/x/tavo"
  // gives "/opt/x".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> runnerProgram(const std::string& folder) {
  std::string runner = folder + "/tavo-batch";
  if (::access(runner.c_str(), X_OK) != 0) return std::nullopt;
  return runner;
}

std::optional<long long> startDetached(const std::string& program, const std::string& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // File actions run in the order added, so 0 to 2 are already on the null device when everything
  // from 3 up is closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, every;
  sigemptyset(&none);
  sigfillset(&every);
  sigdelset(&every, SIGKILL);
  sigdelset(&every, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &every);  // undoes signals this process ignores
  // The mask and the default set above take effect only through their flags here.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = {program, argument};
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must stay unchanged until the spawn.
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  return pid;
}

void awaitEnd(long long process) {
  int status = 0;
  // Only a wait interrupted by a signal is repeated; any other error ends the loop.
  while (::waitpid(static_cast<pid_t>(process), &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tavo::detail
