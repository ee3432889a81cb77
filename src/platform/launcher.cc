#include "platform/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/suite_path.h"

extern char** environ;

namespace tavo {
namespace {

std::atomic<Launcher*> installedLauncher{nullptr};

Launcher& defaultLauncher() {
  static BatchLauncher batchLauncher;
  return batchLauncher;
}

std::string executableFolder() {
  std::string path(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return ".";
  path.resize(static_cast<std::size_t>(length));
  auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view commandPath(std::string_view commandLine) {
  while (!commandLine.empty() && commandLine.front() == ' ') commandLine.remove_prefix(1);
  while (!commandLine.empty() && commandLine.back() == ' ') commandLine.remove_suffix(1);
  if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"') {
    commandLine = commandLine.substr(1, commandLine.size() - 2);
  }
  return commandLine;
}

// Starts the program detached from this process's terminal, signals and files; the process id,
// or nothing.
std::optional<pid_t> spawnDetached(const std::string& program, const std::string& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments = {program, argument};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  return pid;
}

}  // namespace

Launcher& launcher() {
  Launcher* installed = installedLauncher.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : defaultLauncher();
}

void setLauncher(Launcher* launcher) {
  installedLauncher.store(launcher, std::memory_order_release);
}

BatchLauncher::BatchLauncher(std::string runnerFolder) : runnerFolder_(std::move(runnerFolder)) {}

void BatchLauncher::whenEnded(Ended ended) {
  std::lock_guard lock(mutex_);
  ended_ = ended ? std::make_shared<const Ended>(std::move(ended)) : nullptr;
}

bool BatchLauncher::start(std::string_view commandLine) {
  auto batchFile = toNativePath(commandPath(commandLine));
  if (!batchFile) return false;
  std::string runner = (runnerFolder_.empty() ? executableFolder() : runnerFolder_) + "/tavo-batch";
  if (::access(runner.c_str(), X_OK) != 0) return false;
  auto pid = spawnDetached(runner, *batchFile);
  if (!pid) return false;
  std::shared_ptr<const Ended> ended;
  {
    std::lock_guard lock(mutex_);
    ended = ended_;
  }
  try {
    std::thread([child = *pid, ended, file = *batchFile] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      if (ended) (*ended)(file);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to reap it: the runner still runs, and stays a zombie until this process ends.
  }
  return true;
}

}  // namespace tavo
