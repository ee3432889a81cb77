/*
 * Runs tavo-host as a child process with its standard streams on pipes. The constructor spawns it,
 * feeds it the script and starts a reader thread that gathers both outputs in State. waitFor
 * sleeps until the reader signals new output that satisfies it, while finish reaps the child,
 * joins the reader and returns a copy of the result. The mutex guards the run, which the reader
 * and the calling thread share.
 */
#include "tests/support/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavo::test {

struct HostProcess::State {
  pid_t pid = -1;
  std::mutex mutex;
  std::condition_variable grew;
  HostRun run;
  bool ended = false;
  std::thread reader;

  // Rescans the whole transcript, so lines that arrived before waitFor was called count too. The
  // caller must hold the mutex.
  bool has(const std::string& prefix) {
    std::istringstream lines(run.transcript);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

HostProcess::HostProcess(const std::string& workFolder, const std::string& script)
    : state_(std::make_unique<State>()) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps these descriptors out of the child, apart from the copies dup2 makes on 0,
  // 1 and 2. A child that inherited in[1] would hold its own input open and never see its end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string program = binFolder() + "/tavo-host";
  std::vector<std::string> args = {program, "--script", "-"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  int rc = posix_spawn(&state_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends: while out[1] or err[1] stayed open here, the reader would
  // never reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  // Written before the outputs are read: a script larger than a pipe would wait here.
  std::size_t written = 0;
  while (written < script.size()) {
    ssize_t k = write(in[1], script.data() + written, script.size() - written);
    if (k <= 0) break;
    written += static_cast<std::size_t>(k);
  }
  // Closing the pipe is what tells the host that the script is complete.
  close(in[1]);
  State* state = state_.get();
  int outFd = out[0];
  int errFd = err[0];
  state_->reader = std::thread([state, outFd, errFd] {
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
      // poll ignores a negative descriptor and reports no events for it, so a stream that has
      // ended drops out while the other is still read.
      pollfd fds[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
      if (poll(fds, 2, 200) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t k = read(fds[i].fd, buffer, sizeof buffer);
        std::lock_guard lock(state->mutex);
        if (k > 0) {
          (i == 0 ? state->run.transcript : state->run.errors)
              .append(buffer, static_cast<std::size_t>(k));
        } else {
          (i == 0 ? outOpen : errOpen) = false;
        }
        state->grew.notify_all();
      }
    }
    close(outFd);
    close(errFd);
  });
}

HostProcess::~HostProcess() {
  if (state_->pid > 0 && !state_->ended) {
    kill(state_->pid, SIGKILL);
    finish(std::chrono::seconds(10));
  }
}

bool HostProcess::waitFor(const std::string& prefix, std::chrono::seconds patience) {
  std::unique_lock lock(state_->mutex);
  return state_->grew.wait_for(lock, patience, [&] { return state_->has(prefix); });
}

HostRun HostProcess::finish(std::chrono::seconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  while (waitpid(state_->pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(state_->pid, SIGKILL);
      waitpid(state_->pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  state_->ended = true;
  // The reader stops once both streams have ended, so joining it first makes the returned
  // transcript include the last output.
  if (state_->reader.joinable()) state_->reader.join();
  std::lock_guard lock(state_->mutex);
  // A host ended by a signal, such as the SIGKILL sent after the deadline, has no exit status and
  // gets -1.
  state_->run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return state_->run;
}

}  // namespace tavo::test
