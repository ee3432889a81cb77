// Starting a batch file on Windows: the system's command interpreter runs it, in a process of its
// own without a console, inheriting no handle of this one.
#include <windows.h>

#include <cwchar>

#include "platform/launcher_system.h"
#include "platform/wide_text.h"

namespace tavo::detail {

std::string runningProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string native = fromWidePath(path);
  return native.substr(0, native.rfind('/'));
}

// The command interpreter is the system's, whatever folder is asked for: the batch files the
// module writes are its language.
std::optional<std::string> runnerProgram(const std::string&) {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length == 0 || length >= folder.size()) return std::nullopt;
  folder.resize(length);
  std::string interpreter = fromWidePath(folder) + "/cmd.exe";
  if (GetFileAttributesW(toWidePath(interpreter).c_str()) == INVALID_FILE_ATTRIBUTES) {
    return std::nullopt;
  }
  return interpreter;
}

std::optional<long long> startDetached(const std::string& program, const std::string& argument) {
  std::wstring interpreter = toWidePath(program);
  // "/c" followed by the whole quoted command, quoted once more: the interpreter takes off the
  // outer pair and keeps the path whole, blanks included.
  std::wstring commandLine =
      L"\"" + interpreter + L"\" /d /c \"\"" + toWidePath(argument) + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &process)) {
    return std::nullopt;
  }
  CloseHandle(process.hThread);
  return static_cast<long long>(reinterpret_cast<std::intptr_t>(process.hProcess));
}

void awaitEnd(long long process) {
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(process));
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
}

}  // namespace tavo::detail
