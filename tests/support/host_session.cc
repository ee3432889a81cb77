/*
 * Drives one tavo-host process through pipes while the test goes on working. The script is written
 * in one go and the input closed; after that the waiting methods call pump, which moves whatever
 * the host printed into the shared run_. A descriptor set to -1 is closed, and ended_ records that
 * the process has been reaped, which may happen only once. Output is collected only while a
 * waiting method runs.
 */
#include "tests/support/host_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/support/started_program_posix.h"

namespace tavo::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

HostSession::HostSession(const std::string& workFolder, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {binFolder() + "/tavo-host"};
  for (auto& argument : scriptArguments(arguments)) argv.push_back(std::move(argument));
  detail::StartedProgram host = detail::startProgramWith(argv, workFolder, {}, true);
  pid_ = host.pid;
  in_ = host.input;
  out_ = host.output;
  err_ = host.errors;
  signal(SIGPIPE, SIG_IGN);  // a host that ended early must not end the test
}

HostSession::~HostSession() {
  kill();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

// Closes the input afterwards even when the write broke off, so a second call has no effect.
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
  // poll skips negative descriptors, so a closed stream can stay in its slot.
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
  auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    if (run_.lines(prefix).size() > skip) return true;
    // Counts again because the last pump may have brought the line and closed the outputs
    // together.
    if (Clock::now() > deadline || !pump(100)) return run_.lines(prefix).size() > skip;
  }
}

HostRun HostSession::finish(int timeoutSeconds) {
  auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  while (pump(100)) {
    if (Clock::now() > deadline) {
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

// Once reaped, the process id may belong to another process, so ended_ must stop a second signal;
// the destructor relies on this after finish.
void HostSession::kill() {
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  ended_ = true;
  run_.exitCode = -1;
}

}  // namespace tavo::test
