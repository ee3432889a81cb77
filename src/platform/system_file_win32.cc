// Open files on Windows: writing denied to others is the share mode of the open, which the
// system holds against every other open, in this process or another.
#include <windows.h>

#include "platform/system_file.h"
#include "platform/wide_text.h"

namespace tavo {
namespace {

// The class keeps the handle as a plain integer, so its header needs no Windows types; the cast
// goes through a pointer-sized integer.
HANDLE handleOf(long long handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

// Splits the offset into the two 32-bit halves the system takes: 0x100000005 becomes Offset 5 and
// OffsetHigh 1.
OVERLAPPED at(long long offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  return where;
}

}  // namespace

bool SystemFile::open(const std::string& nativePath, Access access, bool denyWriters) {
  close();
  DWORD wanted = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
  // Others may always read, and replace the file by a rename unless writing is denied them.
  DWORD share =
      denyWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(detail::toWidePath(nativePath).c_str(), wanted, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Pipes, consoles and other devices can open by name too; they are refused here and the handle
  // is closed before returning.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return false;
  }
  handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(file));
  size_ = size.QuadPart;
  return true;
}

bool SystemFile::readAt(char* into, std::size_t size, long long offset, std::size_t& got) const {
  OVERLAPPED where = at(offset);
  DWORD read = 0;
  // The count is a DWORD, so a larger request is cut to 1 GiB; the caller learns from `got` how
  // much came.
  DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!ReadFile(handleOf(handle_), into, wanted, &read, &where)) {
    // Reading at an offset past the end fails with this code, which counts as success with nothing
    // read.
    if (GetLastError() != ERROR_HANDLE_EOF) return false;
    read = 0;
  }
  got = read;
  return true;
}

bool SystemFile::writeAt(std::string_view bytes, long long& offset) {
  while (!bytes.empty()) {
    OVERLAPPED where = at(offset);
    DWORD written = 0;
    // Longer data goes out in pieces: 2.5 GiB takes at least three rounds, with `offset` advancing
    // after each.
    DWORD wanted = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
    if (!WriteFile(handleOf(handle_), bytes.data(), wanted, &written, &where)) return false;
    bytes.remove_prefix(written);
    offset += written;
  }
  return true;
}

bool SystemFile::close() {
  if (handle_ < 0) return true;
  bool ok = CloseHandle(handleOf(handle_)) != 0;
  // Reset even when closing fails, so the destructor does not close the same handle again.
  handle_ = -1;
  size_ = 0;
  return ok;
}

bool deniedToWriters(const std::string& nativePath) {
  // Asks to write while sharing everything itself, so a refusal over sharing comes from the other
  // open's share mode. Nothing is written.
  HANDLE file = CreateFileW(detail::toWidePath(nativePath).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  // Other failures, a missing file among them, do not count as denied.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace tavo
