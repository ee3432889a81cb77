#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_file.h"

namespace tavo {

bool SystemFile::open(const std::string& nativePath, Access access, bool denyWriters) {
  close();
  // Without blocking, so that a FIFO is refused below rather than waited on.
  int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(nativePath.c_str(), flags);
  if (fd < 0) return false;
  struct stat info {};
  bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // flock belongs to the open, not the process: a second open here is refused like another's.
  if (usable && denyWriters) usable = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!usable) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  size_ = info.st_size;
  return true;
}

bool SystemFile::readAt(char* into, std::size_t size, long long offset, std::size_t& got) const {
  for (;;) {
    ssize_t n = ::pread(static_cast<int>(handle_), into, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    got = static_cast<std::size_t>(n);
    return true;
  }
}

bool SystemFile::writeAt(std::string_view bytes, long long& offset) {
  while (!bytes.empty()) {
    ssize_t n =
        ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

bool SystemFile::close() {
  if (handle_ < 0) return true;
  bool ok = ::close(static_cast<int>(handle_)) == 0;
  handle_ = -1;
  size_ = 0;
  return ok;
}

bool deniedToWriters(const std::string& nativePath) {
  // Without blocking: a FIFO must not hold the caller until a writer comes.
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool denied = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return denied;
}

}  // namespace tavo
