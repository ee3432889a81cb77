#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

namespace tavo {
namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be opened or synced costs nothing worse
// than the rename surviving a crash less surely, so failures are not reported.
// Six letters that no other writer, in this process or another, picks at the same time.
std::string uniqueSuffix() {
  static std::atomic<unsigned long long> counter{0};
  unsigned long long n =
      counter.fetch_add(1) ^ (static_cast<unsigned long long>(::getpid()) << 20) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix.push_back(kLetters[n % 62]);
    n /= 62;
  }
  return suffix;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
  abandon();
}

bool AtomicFileWriter::begin(const std::string& nativePath) {
  abandon();
  struct stat old {};
  bool exists = ::stat(nativePath.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  auto slash = nativePath.rfind('/');
  std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
  if (name.empty()) return false;
  std::string folder = folderOf(nativePath);
  std::string stem = (folder == "/" ? "" : folder) + "/." + name + ".";
  // The new file is made with the permissions a plain create would give it (the umask applies),
  // or exactly the old file's.
  mode_t mode = exists ? (old.st_mode & 07777) : 0666;
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = stem + uniqueSuffix();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  if (exists) ::fchmod(fd, mode);
  fd_ = fd;
  target_ = nativePath;
  temporary_ = temporary;
  failed_ = false;
  return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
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
  if (fd_ < 0) return false;
  bool ok = !failed_ && ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary_.c_str());
    return false;
  }
  syncFolder(folderOf(target_));
  return true;
}

void AtomicFileWriter::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

bool writeFileAtomically(const std::string& nativePath, std::string_view bytes) {
  AtomicFileWriter writer;
  return writer.begin(nativePath) && writer.write(bytes) && writer.commit();
}

bool readWholeFile(const std::string& nativePath, std::string& bytes) {
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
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
