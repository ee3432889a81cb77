#include "tests/support/host_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace tavo::test {

namespace {

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

HostSession::HostSession(const std::string& workFolder, const std::vector<std::string>& arguments) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::string program = binFolder() + "/tavo-host";
  std::vector<std::string> args = {program, "--script", "-"};
  // As runHost: the script tests run once more through the Qt backend.
  if (const char* backend = std::getenv("TAVO_TEST_BACKEND"); backend && *backend) {
    args.insert(args.end(), {"--backend", backend});
  }
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  signal(SIGPIPE, SIG_IGN);  // a host that ended early must not end the test
}

HostSession::~HostSession() {
  kill();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void HostSession::give(const std::string& script) {
  std::size_t written = 0;
  while (in_ >= 0 && written < script.size()) {
    ssize_t k = write(in_, script.data() + written, script.size() - written);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    written += static_cast<std::size_t>(k);
  }
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool HostSession::pump(int milliseconds) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (out_ < 0 && err_ < 0) return false;
  if (poll(fds, 2, milliseconds) < 0 && errno != EINTR) return false;
  char buffer[65536];
  auto drain = [&](pollfd& p, int& fd, std::string& into) {
    if (fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
    ssize_t k = read(fd, buffer, sizeof buffer);
    if (k > 0) {
      into.append(buffer, static_cast<std::size_t>(k));
    } else if (k == 0 || errno != EINTR) {
      close(fd);
      fd = -1;
    }
  };
  drain(fds[0], out_, run_.transcript);
  drain(fds[1], err_, run_.errors);
  return out_ >= 0 || err_ >= 0;
}

bool HostSession::waitForLine(const std::string& prefix, std::size_t skip, int timeoutSeconds) {
  double deadline = now() + timeoutSeconds;
  for (;;) {
    if (run_.lines(prefix).size() > skip) return true;
    if (now() > deadline || !pump(100)) return run_.lines(prefix).size() > skip;
  }
}

HostRun HostSession::finish(int timeoutSeconds) {
  double deadline = now() + timeoutSeconds;
  while (pump(100)) {
    if (now() > deadline) {
      ::kill(pid_, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
  run_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run_;
}

void HostSession::kill() {
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
  run_.exitCode = -1;
}

}  // namespace tavo::test
