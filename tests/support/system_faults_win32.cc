// The conditions the tests set up, on Windows: what the system has no counterpart for (a limit on
// a file's size, a copy of the running process, a named pipe in the file system, a file inherited
// by number) is reported as not set up, and the tests that need it are left out there
// (tests/CMakeLists.txt, src/suite/CMakeLists.txt).
#include <windows.h>

#include <cstdlib>

#include "tests/support/system_faults.h"

namespace tavo::test {

// The read-only attribute binds every user.
bool runningAsAdministrator() {
  return false;
}

FileSizeLimit::FileSizeLimit(long long) {}

FileSizeLimit::~FileSizeLimit() = default;

int exitCodeOfCopy(const std::function<int()>&) {
  return -1;
}

bool killCopyWhenReady(const std::function<int(const std::function<void()>& ready)>&) {
  return false;
}

void dieNow(int code) {
  ExitProcess(static_cast<UINT>(code));
}

bool makeNamedPipe(const std::string&) {
  return false;
}

InheritableOpenFile::InheritableOpenFile(const std::string&, int) {}

InheritableOpenFile::~InheritableOpenFile() = default;

std::size_t stackSizeOfThisThread() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
}

long sessionOfThisProcess() {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return static_cast<long>(session);
}

bool keepsBirthTime(const std::string&) {
  return true;
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

}  // namespace tavo::test
