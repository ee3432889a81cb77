// An open file of the system, by its native path: what text files read and append through. The
// calls themselves are one file per platform (system_file_posix.cc).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

class SystemFile {
 public:
  enum class Access { kRead, kReadWrite };

  SystemFile() = default;
  ~SystemFile() { close(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Opens an existing plain file, without waiting: a folder, a FIFO or a device is refused, never
  // waited on. With `denyWriters` the open takes the file's lock, refused while another open holds
  // it (a second open in this process too). False, with nothing open, when refused.
  bool open(const std::string& nativePath, Access access, bool denyWriters);
  bool isOpen() const { return handle_ >= 0; }
  // The file's size when it was opened.
  long long size() const { return size_; }

  // Up to `size` bytes from `offset` into `into`; `got` 0 at the end. False on an error.
  bool readAt(char* into, std::size_t size, long long offset, std::size_t& got) const;
  // All of `bytes` at `offset`, which moves past them. False on an error.
  bool writeAt(std::string_view bytes, long long& offset);
  // False when the system reports a failure (of a write it had delayed, say).
  bool close();

 private:
  long long handle_ = -1;
  long long size_ = 0;
};

// True when another open of the file holds it with writing denied.
bool deniedToWriters(const std::string& nativePath);

}  // namespace tavo
