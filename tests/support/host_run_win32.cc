// Starting programs for the tests on Windows: CreateProcessW with pipes, read by threads of
// their own so that neither output fills up while the script is written.
#include <windows.h>

#include <map>
#include <stdexcept>
#include <thread>

#include "platform/wide_text.h"
#include "tests/support/host_run.h"

namespace tavo::test {
namespace {

// One argument as the program's start-up code splits the command line back.
std::wstring quoted(const std::wstring& argument) {
  // Backslashes alone need no quoting, since they are special only in front of a quotation mark.
  // An empty argument does need it, or it would disappear from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes in front of a quotation mark are doubled and one more escapes the mark itself:
    // one backslash and a mark become 1 * 2 + 1 = 3 backslashes and the mark. In front of other
    // characters they stay as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing mark follows, so trailing backslashes are doubled to keep them from escaping it.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring commandLineOf(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const auto& argument : argv) {
    if (!line.empty()) line += L' ';
    line += quoted(detail::toWide(argument));
  }
  return line;
}

// The test's environment with `added` over it, as CreateProcessW takes it.
std::wstring environmentWith(const std::vector<std::string>& added) {
  std::map<std::wstring, std::wstring> variables;  // by upper-case name: the system's order
  auto put = [&](const std::wstring& entry) {
    // The search starts at 1 because Windows keeps entries whose name itself begins with an equals
    // sign, such as "=C:=C:\work"; their key is "=C:".
    auto equals = entry.find(L'=', 1);
    if (equals == std::wstring::npos) return;
    std::wstring key = entry.substr(0, equals);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
    variables[key] = entry;
  };
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a run of null-terminated entries, ended by an empty one.
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) put(e);
  FreeEnvironmentStringsW(block);
  // Put in last, so an added "PATH=x" replaces an inherited "Path=y" under the shared key PATH
  // instead of standing beside it.
  for (const auto& entry : added) put(detail::toWide(entry));
  std::wstring environment;
  // Each entry keeps its terminating null, and one more null after the last closes the block.
  for (const auto& [key, entry] : variables) environment += entry + L'\0';
  return environment + L'\0';
}

// Plain handles with no destructor: whoever receives this has to close them.
struct Started {
  HANDLE process = nullptr;
  HANDLE input = nullptr, output = nullptr, errors = nullptr;  // this side of the pipes
};

// Starts the program with its standard handles on pipes (or the null device where `piped` is
// false); throws when it cannot.
Started start(const std::vector<std::string>& argv, const std::string& workFolder,
              const std::vector<std::string>& environment, bool piped) {
  // The child can only use handles that are marked inheritable, so the pipes are created that way
  // at both ends.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Started started;
  HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
  if (piped) {
    if (!CreatePipe(&childIn, &started.input, &inheritable, 0) ||
        !CreatePipe(&started.output, &childOut, &inheritable, 0) ||
        !CreatePipe(&started.errors, &childErr, &inheritable, 0)) {
      throw std::runtime_error("pipe failed");
    }
    // This side's ends must not reach the child: if it held the writing end of its own input,
    // closing ours would not give it an end of input.
    for (HANDLE own : {started.input, started.output, started.errors}) {
      SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
    }
  } else {
    childIn = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          OPEN_EXISTING, 0, nullptr);
    childOut = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
    childErr = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                           OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = childErr;
  // Kept in a variable because CreateProcessW may write into the command line and so needs a
  // modifiable buffer.
  std::wstring commandLine = commandLineOf(argv);
  std::wstring variables = environmentWith(environment);
  std::wstring folder = detail::toWidePath(workFolder);
  PROCESS_INFORMATION process{};
  BOOL ok = CreateProcessW(detail::toWidePath(argv[0]).c_str(), commandLine.data(), nullptr,
                           nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                           variables.data(), folder.c_str(), &startup, &process);
  // Closed whether or not the start succeeded. While this process held a writing end, readAll
  // would not see its pipe end.
  for (HANDLE theirs : {childIn, childOut, childErr}) CloseHandle(theirs);
  if (!ok) {
    for (HANDLE own : {started.input, started.output, started.errors}) {
      if (own != nullptr) CloseHandle(own);
    }
    throw std::runtime_error("cannot start " + argv[0]);
  }
  CloseHandle(process.hThread);
  started.process = process.hProcess;
  return started;
}

// Runs on a thread of its own and returns when ReadFile fails, which it does once the last writing
// end is closed.
void readAll(HANDLE pipe, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

// Closing the process handle only gives up this reference; the program keeps running. A failed
// start becomes -1 here.
int startProgram(const std::vector<std::string>& argv, const std::string& workFolder,
                 const std::vector<std::string>& environment) {
  try {
    Started started = start(argv, workFolder, environment, false);
    int id = static_cast<int>(GetProcessId(started.process));
    CloseHandle(started.process);
    return id;
  } catch (const std::runtime_error&) {
    return -1;
  }
}

// Two threads collect the outputs while this one writes the script with blocking calls and then
// waits for the host. The order at the end matters: process gone, threads joined, handles closed.
HostRun runHostWith(const std::string& workFolder, const std::vector<std::string>& arguments,
                    const std::string& script, int timeoutSeconds,
                    const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {binFolder() + "/tavo-host.exe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Started started = start(argv, workFolder, environment, true);
  HostRun run;
  std::thread output(readAll, started.output, std::ref(run.transcript));
  std::thread errors(readAll, started.errors, std::ref(run.errors));
  std::string_view rest = script;
  while (!rest.empty()) {
    DWORD written = 0;
    // Fails when the host no longer reads its input, for example because it ended early; the rest
    // of the script is dropped and the run is still collected.
    if (!WriteFile(started.input, rest.data(), static_cast<DWORD>(rest.size()), &written,
                   nullptr)) {
      break;
    }
    rest.remove_prefix(written);
  }
  // This is the end of input for the host.
  CloseHandle(started.input);
  bool ended = WaitForSingleObject(started.process, static_cast<DWORD>(timeoutSeconds) * 1000) ==
               WAIT_OBJECT_0;
  if (!ended) {
    // TerminateProcess returns before the process is gone, hence the second wait.
    TerminateProcess(started.process, 1);
    WaitForSingleObject(started.process, INFINITE);
  }
  // The threads still use the pipe handles and fill the strings of `run`, so both must finish
  // before the handles are closed and the result is returned.
  output.join();
  errors.join();
  CloseHandle(started.output);
  CloseHandle(started.errors);
  DWORD code = 0;
  GetExitCodeProcess(started.process, &code);
  CloseHandle(started.process);
  // A run that was terminated reports -1 and not the code 1 given to TerminateProcess.
  run.exitCode = ended ? static_cast<int>(code) : -1;
  return run;
}

}  // namespace tavo::test
