// Starts a program and writes its exit status, peak resident memory and CPU time to a file:
//
//   host_runner FIGURES PROGRAM [ARGUMENT...]
//
// The benchmarks start tavo-host through it because a started child's peak memory counts the
// memory of the process that started it: the child begins as that process's image until its own
// program is loaded, and the kernel keeps the larger of the two. A benchmark that has just read
// hundreds of thousands of rows would report its own memory as the host's; this small process
// does not. The standard streams and the working folder are the host's.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: host_runner FIGURES PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[2]);
    return 2;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  std::FILE* figures = std::fopen(argv[1], "w");
  if (!figures) return 2;
  std::fprintf(figures, "%d %ld %ld %ld %ld %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
               usage.ru_maxrss, static_cast<long>(usage.ru_utime.tv_sec),
               static_cast<long>(usage.ru_utime.tv_usec), static_cast<long>(usage.ru_stime.tv_sec),
               static_cast<long>(usage.ru_stime.tv_usec));
  return std::fclose(figures) == 0 ? 0 : 2;
}
