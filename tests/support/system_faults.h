// What the tests ask of the operating system to set up the faults and conditions they check: the
// calls are one file per platform (system_faults_posix.cc), so that no test includes a system
// header.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tavo::test {

// Whether the tests run with the rights that file permissions do not stop.
bool runningAsAdministrator();

// While it lives, every write that would make a file of this process longer than `bytes` fails,
// as a full disk would, for any user.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  long long saved_ = 0;
  bool applied_ = false;
  void (*savedHandler_)(int) = nullptr;
};

// Runs `body` in a copy of this process that ends with the code `body` returns, or dies where
// `body` stops it; the exit code, or -1 when the copy did not end normally.
int exitCodeOfCopy(const std::function<int()>& body);
// Runs `body` in a copy of this process and kills the copy, as a crash would, once it has called
// the `ready` it is handed. True when the copy was killed so; false when it ended before it was
// ready (its `body` returning ends it).
bool killCopyWhenReady(const std::function<int(const std::function<void()>& ready)>& body);
// Ends the calling process at once with `code`: no destructor, no flush.
[[noreturn]] void dieNow(int code);

// A named pipe at the native path; false when it cannot be made.
bool makeNamedPipe(const std::string& nativePath);

// Keeps the file open under `number`, a number that programs started meanwhile would inherit,
// were they not careful.
class InheritableOpenFile {
 public:
  InheritableOpenFile(const std::string& nativePath, int number);
  ~InheritableOpenFile();
  InheritableOpenFile(const InheritableOpenFile&) = delete;
  InheritableOpenFile& operator=(const InheritableOpenFile&) = delete;
  bool open() const { return number_ >= 0; }
  int number() const { return number_; }

 private:
  int number_ = -1;
};

// The stack size of the calling thread, as the system gave it.
std::size_t stackSizeOfThisThread();

// The session this process belongs to.
long sessionOfThisProcess();

// Sets a variable of this process's environment, which the programs it starts inherit.
void setEnvironmentVariable(const std::string& name, const std::string& value);

// Whether the file system keeps the time the file or folder at the native path was made.
bool keepsBirthTime(const std::string& nativePath);

}  // namespace tavo::test
