// The atomic rewrite on POSIX systems: temporary files made exclusively and locked until the
// rename, links followed to the file they reach, the old file's mode and owner kept.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/fault_injection.h"
#include "platform/temporary_names.h"

namespace tavo {
namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A writer holds a lock on its temporary file from its creation until the rename, so a
// temporary beside the target that nobody holds was left by a writer that died (a crash, a
// kill) and is removed. Only names of this writer's own pattern for this target are touched.
void removeStaleTemporaries(const std::string& folder, const std::string& name,
                            const std::string& own) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view found = entry->d_name;
    if (!detail::isTemporaryName(found, name)) continue;
    std::string path = (folder == "/" ? "" : folder) + "/" + std::string(found);
    if (path == own) continue;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Removed while still locked: a writer that was just taking its lock sees the link gone.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(listing);
}

// The errno of a planned fault (platform/fault_injection.h), set as the failed call would.
bool faultInjected(faults::FileOperation operation, const std::string& path) {
  int error = faults::injected(operation, path);
  if (error == 0) return false;
  errno = error;
  return true;
}

// Makes the rename itself durable; a folder that cannot be opened or synced costs nothing worse
// than the rename surviving a crash less surely, so failures are not reported.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// How many links a chain may hold before it is taken as a loop, as the system's own limit.
constexpr int kMaxLinks = 40;

}  // namespace

std::string writeTarget(const std::string& nativePath) {
  std::string path = nativePath;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = !target.empty() && target[0] == '/' ? target : folderOf(path) + "/" + target;
  }
  return path;
}

ReplaceRefusal replaceRefusal(const std::string& nativePath) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) != 0) {
    // A chain of links that loops leads to no file that could be written.
    return errno == ELOOP ? ReplaceRefusal::kNotAFile : ReplaceRefusal::kNone;
  }
  if (!S_ISREG(info.st_mode)) return ReplaceRefusal::kNotAFile;
  if ((info.st_mode & S_IWUSR) == 0) return ReplaceRefusal::kReadOnly;
  return ReplaceRefusal::kNone;
}

bool AtomicFileWriter::begin(const std::string& nativePath) {
  abandon();
  if (replaceRefusal(nativePath) != ReplaceRefusal::kNone) return false;
  const std::string target = writeTarget(nativePath);
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  auto slash = target.rfind('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  std::string folder = folderOf(target);
  std::string stem = (folder == "/" ? "" : folder) + "/." + name + ".";
  // The new file is made with the permissions a plain create would give it (the umask applies),
  // or exactly the old file's.
  mode_t mode = exists ? (old.st_mode & 07777) : 0666;
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = stem + detail::temporarySuffix(static_cast<unsigned long long>(::getpid()));
    if (faultInjected(faults::FileOperation::kCreate, temporary)) return false;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
    if (fd < 0) continue;
    // Held until the rename; a cleaner that removed the file before the lock was taken leaves
    // it without a link, and another name is tried.
    struct stat made {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &made) != 0 || made.st_nlink == 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return false;
  if (exists) {
    // The owner first: a change of owner may clear the set-id bits the mode then puts back. A
    // writer that may not give the old owner leaves its own, which costs the file nothing else.
    [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    ::fchmod(fd, mode);
  }
  removeStaleTemporaries(folder, name, temporary);
  file_ = fd;
  target_ = target;
  temporary_ = temporary;
  failed_ = false;
  return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (file_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    if (faultInjected(faults::FileOperation::kWrite, temporary_)) {
      failed_ = true;
      return false;
    }
    ssize_t written = ::write(static_cast<int>(file_), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool AtomicFileWriter::commit() {
  if (file_ < 0) return false;
  bool ok = !failed_ && !faultInjected(faults::FileOperation::kSync, temporary_) &&
            ::fsync(static_cast<int>(file_)) == 0;
  // Renamed before it is closed, so that its lock keeps the temporary from cleaners until then.
  ok = ok && !faultInjected(faults::FileOperation::kRename, target_) &&
       ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) ::unlink(temporary_.c_str());
  ok = ::close(static_cast<int>(file_)) == 0 && ok;
  file_ = -1;
  if (!ok) return false;
  syncFolder(folderOf(target_));
  return true;
}

void AtomicFileWriter::abandon() {
  if (file_ < 0) return;
  ::unlink(temporary_.c_str());
  ::close(static_cast<int>(file_));
  file_ = -1;
}

bool readWholeFile(const std::string& nativePath, std::string& bytes) {
  // Without blocking, so that a FIFO is refused rather than waited on; a plain file reads alike.
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string content;
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  bool ok = true;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() + 65536);  // the file grew
    ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (!ok) return false;
  content.resize(filled);
  bytes = std::move(content);
  return true;
}

}  // namespace tavo
