/*
 * Builds a zip archive in memory in one pass over the entries. Each entry adds a local header, its
 * name and its bytes to the archive, and at the same time a matching record to a separate
 * directory buffer. That buffer is appended after the last entry, followed by the end record that
 * tells a reader where the directory starts. All numbers go out through the two little-endian
 * writers, so the result does not depend on the machine's byte order.
 */
#include "host/stored_zip.h"

#include <array>
#include <cstdint>

namespace tavo::host {

namespace {

// The CRC-32 that zip uses, a byte at a time. The table holds the effect of eight single-bit steps
// for each byte value and is built at the first call. Empty content gives 0, as the starting value
// and the final inversion cancel out.
std::uint32_t crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Low byte first, so put32 of 0x04034b50 writes 50 4b 03 04, the "PK" mark. Bits above the
// sixteenth are dropped.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The bytes are read as unsigned because a signed char would be negative from 0x80 on and pass the
// test.
bool ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string storedZip(const std::vector<StoredEntry>& entries) {
  constexpr std::uint32_t kVersion = 20;                       // 2.0: what a stored file needs
  constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  std::string archive;
  std::string directory;
  for (const auto& e : entries) {
    // Must be taken before the header is appended, since the directory points at the header's
    // first byte. The header is 30 bytes, so a first entry with a 5-byte name and 10 bytes of
    // content puts the second one at 45.
    auto offset = static_cast<std::uint32_t>(archive.size());
    std::uint32_t crc = crc32(e.content);
    auto size = static_cast<std::uint32_t>(e.content.size());
    auto nameLength = static_cast<std::uint32_t>(e.name.size());
    std::uint32_t flags = ascii(e.name) ? 0 : 1u << 11;  // bit 11: the name is UTF-8

    put32(archive, 0x04034b50);  // local file header
    put16(archive, kVersion);
    put16(archive, flags);
    put16(archive, 0);  // stored
    put16(archive, 0);  // time 00:00:00
    put16(archive, kDosDate);
    put32(archive, crc);
    // The compressed size and then the real size, equal because nothing is compressed.
    put32(archive, size);
    put32(archive, size);
    put16(archive, nameLength);
    put16(archive, 0);
    archive += e.name;
    archive += e.content;

    put32(directory, 0x02014b50);  // central directory header
    put16(directory, kVersion);    // made by: MS-DOS attributes
    put16(directory, kVersion);
    put16(directory, flags);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, kDosDate);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, nameLength);
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += e.name;
  }
  // Read before the directory is appended, while the archive's size is still the place where the
  // directory will begin.
  auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  put32(archive, 0x06054b50);  // end of central directory
  put16(archive, 0);
  put16(archive, 0);
  // Entries on this disk, then in total. The field has 16 bits, so 65,535 entries are the limit.
  // With no entries the archive is this 22-byte end record alone.
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, directoryOffset);
  put16(archive, 0);
  return archive;
}

}  // namespace tavo::host
