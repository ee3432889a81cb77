/*
 * Finds a program by name and runs it as a child process, waiting for its end. findProgram tries
 * the library folder and then the PATH folders through programIn; runProgram spawns the result
 * directly, without a shell, and turns its wait status into log text.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "batch/command_files.h"
#include "batch/outside_program.h"

extern char** environ;

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> programIn(const std::string& folder, std::string_view name) {
  auto found = existingName(folder, name);
  if (!found) return std::nullopt;
  std::string path = (fs::path(folder) / *found).string();
  std::error_code error;
  // A folder or a file without execute permission counts as not found, so the search goes on to
  // the next folder.
  if (!fs::is_regular_file(path, error) || ::access(path.c_str(), X_OK) != 0) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> findProgram(std::string_view name, const std::string& libraryFolder,
                                       std::string_view searchPath) {
  if (!libraryFolder.empty()) {
    if (auto found = programIn(libraryFolder, name)) return found;
  }
  std::size_t pos = 0;
  // "<=" lets a final empty entry be visited: "a:" gives "a" and then the working folder, and an
  // empty searchPath gives the working folder alone.
  while (pos <= searchPath.size()) {
    std::size_t end = searchPath.find(':', pos);
    if (end == std::string_view::npos) end = searchPath.size();
    std::string folder(searchPath.substr(pos, end - pos));
    pos = end + 1;
    if (auto found = programIn(folder.empty() ? "." : folder, name)) return found;
  }
  return std::nullopt;
}

std::string runProgram(const std::vector<std::string>& words, const std::string& libraryFolder,
                       std::string_view searchPath, const DriveTable& drives) {
  // words must hold at least the program's name.
  auto program = findProgram(words[0], libraryFolder, searchPath);
  if (!program) {
    return "error: no se encuentra el programa " + words[0] +
           " (ni en la carpeta de librerías ni en PATH)";
  }
  // argv points into these strings, so arguments must stay unchanged until the spawn returns. The
  // list has to end in a null pointer.
  std::vector<std::string> arguments = words;
  arguments[0] = *program;
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Closes descriptors 3 and up in the child, leaving it standard input, output and error.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // posix_spawn returns the error number and does not set errno, so the reason below is built from
  // failed.
  int failed = posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return "error: no se puede iniciar " + shownPath(*program, drives) + " (" +
           reasonOf(std::error_code(failed, std::generic_category())) + ")";
  }
  int status = 0;
  // A signal caught by the runner can interrupt the wait, which is then resumed; the child is
  // still running.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "error: se perdió el programa " + shownPath(*program, drives);
  }
  // The exit code has meaning only for a normal end, so a death by signal is ruled out first.
  if (WIFSIGNALED(status)) return "terminó por la señal " + std::to_string(WTERMSIG(status));
  return "terminó con código " + std::to_string(WEXITSTATUS(status));
}

}  // namespace tavo::batch
