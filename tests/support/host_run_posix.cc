// Starting programs for the tests on POSIX systems: posix_spawn, pipes and poll.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/host_run.h"
#include "tests/support/started_program_posix.h"

extern char** environ;

namespace tavo::test {
namespace {

// The monotonic clock does not jump when the system time is set, so a deadline computed from it
// stays valid; the value only has meaning as a difference.
double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The test's environment with `added` after it, as posix_spawn takes it; `added` must outlive it.
std::vector<char*> environmentWith(std::vector<std::string>& added) {
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : added) envp.push_back(e.data());
  // posix_spawn takes no count: the null pointer is what ends the list.
  envp.push_back(nullptr);
  return envp;
}

}  // namespace

namespace detail {

// Copies the arguments and environment into writable, null-terminated arrays, lists the descriptor
// changes the child makes before it runs the program, and spawns it. The caller then owns the
// returned pipe ends and has to wait for the process.
StartedProgram startProgramWith(const std::vector<std::string>& argv, const std::string& workFolder,
                                const std::vector<std::string>& environment, bool piped) {
  // The -1 marks an end not created yet, so when the second pipe fails, the cleanup closes the two
  // ends of the first and skips the other four.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (piped &&
      (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) {
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  std::vector<std::string> added = environment;
  std::vector<char*> envp = environmentWith(added);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (piped) {
    // The copy dup2 makes does not carry the close-on-exec flag, so 0, 1 and 2 survive in the
    // child while the original pipe ends vanish.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // Changes the folder in the child alone; the test process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  StartedProgram started;
  int rc =
      posix_spawn(&started.pid, args[0].c_str(), &actions, nullptr, pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (piped) {
    // The child has its own copies by now. If this process kept out[1] or err[1] open, reading
    // those pipes would never reach the end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
  }
  // posix_spawn returns the error instead of setting errno; no child exists then, so this side's
  // ends are closed before throwing.
  if (rc != 0) {
    if (piped) {
      close(in[1]);
      close(out[0]);
      close(err[0]);
    }
    throw std::runtime_error("cannot start " + args[0]);
  }
  if (piped) {
    started.input = in[1];
    started.output = out[0];
    started.errors = err[0];
  }
  return started;
}

}  // namespace detail

int startProgram(const std::vector<std::string>& argv, const std::string& workFolder,
                 const std::vector<std::string>& environment) {
  try {
    return detail::startProgramWith(argv, workFolder, environment, false).pid;
  } catch (const std::runtime_error&) {
    return -1;
  }
}

// Serves all three pipes from one thread with poll, until both outputs reach their end or the
// deadline passes, and then reaps the process.
HostRun runHostWith(const std::string& workFolder, const std::vector<std::string>& arguments,
                    const std::string& script, int timeoutSeconds,
                    const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {binFolder() + "/tavo-host"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  detail::StartedProgram host = detail::startProgramWith(argv, workFolder, environment, true);

  // Feed the script and read both outputs without letting either pipe fill up.
  std::size_t written = 0;
  HostRun run;
  int inFd = host.input;
  // A blocking write of a long script could stall here while the host itself waits for its full
  // output pipe to be read.
  fcntl(inFd, F_SETFL, O_NONBLOCK);
  // With nothing to write, closing at once lets the host see the end of its input.
  if (script.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  double deadline = now() + timeoutSeconds;
  char buffer[65536];
  while (outOpen || errOpen) {
    if (now() > deadline) {
      kill(host.pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    // The slots are refilled each round and -1 means not polled: with the output closed, errors
    // take slot 0 and the input slot 1.
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outOpen) {
      outIndex = n;
      fds[n++] = {host.output, POLLIN, 0};
    }
    if (errOpen) {
      errIndex = n;
      fds[n++] = {host.errors, POLLIN, 0};
    }
    if (inFd >= 0) {
      inIndex = n;
      fds[n++] = {inFd, POLLOUT, 0};
    }
    // The 200 ms limit lets the deadline be checked even while the host prints nothing.
    if (poll(fds, static_cast<nfds_t>(n), 200) < 0 && errno != EINTR) break;
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t k = write(inFd, script.data() + written, script.size() - written);
      if (k > 0) written += static_cast<std::size_t>(k);
      // A full pipe leaves the rest for a later round; for other errors the rest is counted as
      // written, so that the input gets closed below.
      if (k < 0 && errno != EAGAIN) written = script.size();
      if (written >= script.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    // Reads at most one buffer a round. A hang-up also leads to a read, because output may still
    // be waiting in the pipe; only a read of 0 bytes or a real error ends the stream.
    auto drain = [&](int index, int fd, bool& open, std::string& into) {
      if (index < 0 || !(fds[index].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t k = read(fd, buffer, sizeof buffer);
      if (k > 0) {
        into.append(buffer, static_cast<std::size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        open = false;
      }
    };
    drain(outIndex, host.output, outOpen, run.transcript);
    drain(errIndex, host.errors, errOpen, run.errors);
  }
  if (inFd >= 0) close(inFd);
  close(host.output);
  close(host.errors);
  int status = 0;
  waitpid(host.pid, &status, 0);
  // A process ended by a signal, the SIGKILL at the deadline included, has no exit code and gives
  // -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tavo::test
