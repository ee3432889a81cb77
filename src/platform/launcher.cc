/*
 * Hands a batch file to a separate runner process and returns without waiting for it. The launcher
 * in force is an atomic pointer, null standing for the built-in one, which is made on first use. A
 * start resolves the command line to a native path, finds the runner, starts it detached and
 * leaves a thread to await its end and tell the callback.
 */
#include "platform/launcher.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/launcher_system.h"
#include "platform/suite_path.h"

namespace tavo {
namespace {

std::atomic<Launcher*> installedLauncher{nullptr};

Launcher& defaultLauncher() {
  static BatchLauncher batchLauncher;
  return batchLauncher;
}

// Blanks inside the quotes stay: "C:\A B.BAT" in quotes gives C:\A B.BAT.
std::string_view commandPath(std::string_view commandLine) {
  while (!commandLine.empty() && commandLine.front() == ' ') commandLine.remove_prefix(1);
  while (!commandLine.empty() && commandLine.back() == ' ') commandLine.remove_suffix(1);
  if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"') {
    commandLine = commandLine.substr(1, commandLine.size() - 2);
  }
  return commandLine;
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
  auto runner =
      detail::runnerProgram(runnerFolder_.empty() ? detail::runningProgramFolder() : runnerFolder_);
  if (!runner) return false;
  auto process = detail::startDetached(*runner, *batchFile);
  if (!process) return false;
  std::shared_ptr<const Ended> ended;
  {
    // The copy lets whenEnded replace the callback meanwhile while this run keeps its own. The
    // detached thread holds only copies, so it does not need this object to outlive it.
    std::lock_guard lock(mutex_);
    ended = ended_;
  }
  try {
    std::thread([child = *process, ended, file = *batchFile] {
      detail::awaitEnd(child);
      if (ended) (*ended)(file);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to reap it: the runner still runs, and stays a zombie until this process ends.
  }
  return true;
}

}  // namespace tavo
