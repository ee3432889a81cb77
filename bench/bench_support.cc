/*
 * Runs tavo-host for the benchmarks and measures it. A run writes its script into the scratch
 * folder, starts host_runner there with the host's command line, and waits for it. Wall time is
 * taken here, while exit code, CPU time and peak memory are read back from the figures file the
 * runner leaves. Failures of the harness itself end the program through die(), but a failing host
 * is reported to the caller in exitCode.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tavo::bench {

namespace {

// A file that cannot be opened gives an empty string, which runHost then rejects when it parses
// the figures.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// RUSAGE_SELF leaves out child processes, so this suits work done in-process, such as a baseline
// loop.
double cpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void die(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so the pattern must be a
  // writable string.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavo-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) die("cannot make the scratch folder " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (keep_) {
    std::fprintf(stderr, "kept %s\n", path_.c_str());
    return;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void writeHostSettings(const ScratchFolder& folder) {
  std::filesystem::create_directories(folder.at("c"));
  std::ofstream ini(folder.at("tavo-host.ini"), std::ios::binary);
  ini << "[Suite]\r\nDatabase=suite.db\r\nLauncher=record\r\nPatience=3600\r\n[Drives]\r\nC="
      << folder.at("c") << "\r\n";
}

HostRun runHost(const ScratchFolder& folder, const std::string& script,
                const std::vector<std::string>& extraArguments) {
  std::string scriptFile = folder.at("bench-script.txt");
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // child starts.
  std::ofstream(scriptFile, std::ios::binary) << script;
  std::string runner = std::string(TAVO_BIN_DIR) + "/host_runner";
  std::string figures = folder.at("bench-figures.txt");
  std::string program = std::string(TAVO_BIN_DIR) + "/tavo-host";
  std::vector<std::string> args = {runner, figures, program, "--script", scriptFile};
  args.insert(args.end(), extraArguments.begin(), extraArguments.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of args, which must not change until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string out = folder.at("bench-stdout.txt");
  std::string err = folder.at("bench-stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  HostRun run;
  double start = now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) die("cannot start " + runner);
  int status = 0;
  // The host's own figures come from the runner (see host_runner.cc): this process's memory
  // would be counted in a child it started itself.
  if (waitpid(pid, &status, 0) != pid) die("waitpid failed");
  run.seconds = now() - start;
  // This is the runner's own status; the host's arrives as the first figure, -1 if a signal ended
  // it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("host_runner failed: " + readAll(err));
  long userSeconds = 0, userMicros = 0, systemSeconds = 0, systemMicros = 0;
  // The field order must match the fprintf in host_runner.cc.
  if (std::sscanf(readAll(figures).c_str(), "%d %ld %ld %ld %ld %ld", &run.exitCode, &run.peakKiB,
                  &userSeconds, &userMicros, &systemSeconds, &systemMicros) != 6) {
    die("host_runner wrote no figures");
  }
  // User 1 s 700000 us and system 0 s 500000 us give 1 + 1.2 = 2.2 s.
  run.cpuSeconds = static_cast<double>(userSeconds + systemSeconds) +
                   static_cast<double>(userMicros + systemMicros) / 1e6;
  run.transcript = readAll(out);
  run.errors = readAll(err);
  return run;
}

}  // namespace tavo::bench
