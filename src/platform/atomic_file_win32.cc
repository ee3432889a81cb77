// The atomic rewrite on Windows: the temporary is made exclusively and held open without sharing
// until it is complete, so that no cleaner can remove it; it then takes the target's place by
// ReplaceFileW, which keeps the target's attributes and security, or by MoveFileExW for a new
// file. A file with the read-only attribute is refused.
#include <windows.h>

#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/fault_injection.h"
#include "platform/native_files.h"
#include "platform/temporary_names.h"
#include "platform/wide_text.h"

namespace tavo {
namespace {

// The writer keeps its handle as an integer; the -1 stored after closing is the same value as
// INVALID_HANDLE_VALUE.
HANDLE handleOf(std::intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}

// A root keeps its slash, because "C:" alone would mean the current folder of that drive. With a
// root length of 3, "C:/a.ini" has its slash at 2 and gives "C:/", while "C:/x/a.ini" has it at 4
// and gives "C:/x".
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  std::size_t root = detail::nativeRootLength(path);
  return path.substr(0, slash < root ? root : slash);
}

// A root folder already ends in a slash, so none is added there.
std::string inFolder(const std::string& folder, std::string_view name) {
  return folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
}

// A writer holds its temporary open without sharing until it is complete, so the system refuses
// to remove one that is in use; one it removes was left by a writer that died.
void removeStaleTemporaries(const std::string& folder, const std::string& name,
                            const std::string& own) {
  for (const std::string& found : detail::nativeEntriesInOrderMade(folder)) {
    if (!detail::isTemporaryName(found, name)) continue;
    std::string path = inFolder(folder, found);
    // The result is ignored on purpose: a temporary still in use fails to delete and simply stays.
    if (path != own) DeleteFileW(detail::toWidePath(path).c_str());
  }
}

// The errno of a planned fault (platform/fault_injection.h), set as the failed call would.
bool faultInjected(faults::FileOperation operation, const std::string& path) {
  int error = faults::injected(operation, path);
  if (error == 0) return false;
  errno = error;
  return true;
}

}  // namespace

// No link is followed here, so the temporary is made in the folder that the given path names.
std::string writeTarget(const std::string& nativePath) {
  return nativePath;
}

ReplaceRefusal replaceRefusal(const std::string& nativePath) {
  DWORD attributes = GetFileAttributesW(detail::toWidePath(nativePath).c_str());
  // A missing file may be created, so it is no refusal. Other failures to read the attributes also
  // end here and are left for the later steps to meet.
  if (attributes == INVALID_FILE_ATTRIBUTES) return ReplaceRefusal::kNone;
  // Tested before the read-only attribute, which a folder can carry as well.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return ReplaceRefusal::kNotAFile;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return ReplaceRefusal::kReadOnly;
  return ReplaceRefusal::kNone;
}

bool readWholeFile(const std::string& nativePath, std::string& bytes) {
  // Sharing everything lets other programs write, rename or delete the file while it is being
  // read.
  HANDLE file = CreateFileW(detail::toWidePath(nativePath).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return false;
  }
  // The size is only a first guess; the loop reads until the end of the file, whether it grew or
  // shrank meanwhile.
  std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t filled = 0;
  bool ok = true;
  for (;;) {
    // Also keeps the request above zero bytes: a read of nothing returns 0, which would look like
    // the end of the file.
    if (filled == content.size()) content.resize(content.size() + 65536);  // the file grew
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB.
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1u << 30));
    if (!ReadFile(file, content.data() + filled, wanted, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    filled += got;
  }
  CloseHandle(file);
  if (!ok) return false;
  content.resize(filled);
  // Assigned only after success, so a failed read leaves the caller's string as it was.
  bytes = std::move(content);
  return true;
}

bool AtomicFileWriter::begin(const std::string& nativePath) {
  // A rewrite still open from an earlier begin is dropped, with its temporary.
  abandon();
  if (replaceRefusal(nativePath) != ReplaceRefusal::kNone) return false;
  const std::string target = writeTarget(nativePath);
  auto slash = target.rfind('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  std::string folder = folderOf(target);
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string temporary;
  // Only a name already taken leads to another attempt; other errors end the search at once.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = inFolder(folder, "." + name + "." + detail::temporarySuffix(GetCurrentProcessId()));
    if (faultInjected(faults::FileOperation::kCreate, temporary)) return false;
    file = CreateFileW(detail::toWidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  // The members are set after this, when nothing more can fail, so a failed begin leaves the
  // writer inactive.
  removeStaleTemporaries(folder, name, temporary);
  file_ = reinterpret_cast<std::intptr_t>(file);
  target_ = target;
  temporary_ = temporary;
  failed_ = false;
  return true;
}

// A failure is remembered: later writes return false and commit discards the temporary, so a file
// with a gap never replaces the target.
bool AtomicFileWriter::write(std::string_view bytes) {
  if (!active() || failed_) return false;
  while (!bytes.empty()) {
    if (faultInjected(faults::FileOperation::kWrite, temporary_)) {
      failed_ = true;
      return false;
    }
    DWORD written = 0;
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handleOf(file_), bytes.data(), wanted, &written, nullptr)) {
      failed_ = true;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool AtomicFileWriter::commit() {
  if (!active()) return false;
  // The content is flushed before the replacement, so the target's name is not given to data that
  // failed to reach the disk.
  bool ok = !failed_ && !faultInjected(faults::FileOperation::kSync, temporary_) &&
            FlushFileBuffers(handleOf(file_)) != 0;
  // Closed first because the handle shares nothing and would block the replacement. CloseHandle
  // stands left of the && so that it runs even after a failure.
  ok = CloseHandle(handleOf(file_)) != 0 && ok;
  file_ = -1;
  std::wstring temporary = detail::toWidePath(temporary_);
  std::wstring target = detail::toWidePath(target_);
  if (ok && !faultInjected(faults::FileOperation::kRename, target_)) {
    bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    // ReplaceFileW needs an existing target. If there is none, or the call fails, MoveFileExW is
    // tried, which puts the new file there with its own attributes.
    ok = (exists && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
         MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  } else {
    ok = false;
  }
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

void AtomicFileWriter::abandon() {
  if (!active()) return;
  // Closed before the delete, which the unshared handle would otherwise refuse.
  CloseHandle(handleOf(file_));
  file_ = -1;
  DeleteFileW(detail::toWidePath(temporary_).c_str());
}

}  // namespace tavo
