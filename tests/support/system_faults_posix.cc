/*
 * Sets up faults and process conditions with POSIX and Linux calls. The two classes undo their
 * change when destroyed, so a condition lasts as long as the object. The two functions that run a
 * body fork first, which keeps whatever the body does to memory, or its death, out of the test
 * process, and they wait for the child before returning.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/system_faults.h"

namespace tavo::test {

bool runningAsAdministrator() {
  return ::geteuid() == 0;
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  // A write past the limit fails instead of stopping the process.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return;
  saved_ = static_cast<long long>(old.rlim_cur);
  rlimit limited = old;
  // Only the soft limit goes down. The hard limit stays, so the destructor can raise the soft one
  // again without special rights.
  limited.rlim_cur = static_cast<rlim_t>(bytes);
  applied_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (applied_) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    old.rlim_cur = static_cast<rlim_t>(saved_);
    ::setrlimit(RLIMIT_FSIZE, &old);
  }
  std::signal(SIGXFSZ, savedHandler_);
}

int exitCodeOfCopy(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be flushed twice. Only the low eight bits of the code arrive: 256 reads as 0.
  if (child == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool killCopyWhenReady(const std::function<int(const std::function<void()>& ready)>& body) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    ::_exit(body([&] {
      if (::write(ready[1], "x", 1) != 1) ::_exit(1);
    }));
  }
  ::close(ready[1]);
  char signal = 0;
  // Blocks until the byte or the end of the pipe. The parent has closed its write end, so a child
  // that ends before it is ready gives 0 here, not a hang.
  bool wasReady = ::read(ready[0], &signal, 1) == 1;
  ::close(ready[0]);
  if (wasReady) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  // A child that exits by itself between the byte and the kill was not killed, hence the second
  // check.
  return wasReady && WIFSIGNALED(status);
}

void dieNow(int code) {
  ::_exit(code);
}

bool makeNamedPipe(const std::string& nativePath) {
  return ::mkfifo(nativePath.c_str(), 0666) == 0;
}

InheritableOpenFile::InheritableOpenFile(const std::string& nativePath, int number) {
  // Close-on-exec here leaves the copy under `number` as the one a started program inherits.
  int opened = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) return;
  // dup2 leaves close-on-exec off on the copy.
  if (::dup2(opened, number) == number) number_ = number;
  ::close(opened);
}

InheritableOpenFile::~InheritableOpenFile() {
  if (number_ >= 0) ::close(number_);
}

std::size_t stackSizeOfThisThread() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  std::size_t bytes = 0;
  pthread_attr_getstacksize(&attributes, &bytes);
  pthread_attr_destroy(&attributes);
  return bytes;
}

long sessionOfThisProcess() {
  return static_cast<long>(::getsid(0));
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

bool keepsBirthTime(const std::string& nativePath) {
  struct statx info {};
  // statx can succeed without a birth time; the returned mask tells whether the field was filled.
  return ::statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BTIME, &info) == 0 &&
         (info.stx_mask & STATX_BTIME) != 0;
}

}  // namespace tavo::test
