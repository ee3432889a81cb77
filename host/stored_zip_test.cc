// The sample suite's archives read back with an archive library, as tavo-batch unpacks them.
#include "host/stored_zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace tavo::host {
namespace {

std::vector<StoredEntry> readBack(const std::string& bytes) {
  std::vector<StoredEntry> found;
  // The archive library hands out UTF-8 names only where the locale can hold them.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  archive* zip = archive_read_new();
  archive_read_support_format_zip(zip);
  EXPECT_EQ(archive_read_open_memory(zip, bytes.data(), bytes.size()), ARCHIVE_OK)
      << archive_error_string(zip);
  archive_entry* entry = nullptr;
  // A warning only says the name does not convert to the test's locale; the UTF-8 name stands.
  int read;
  while ((read = archive_read_next_header(zip, &entry)) == ARCHIVE_OK || read == ARCHIVE_WARN) {
    const char* name = archive_entry_pathname_utf8(entry);
    StoredEntry e{name ? name : "", {}};
    char buffer[4096];
    la_ssize_t got;
    while ((got = archive_read_data(zip, buffer, sizeof buffer)) > 0) e.content.append(buffer, got);
    EXPECT_EQ(got, 0) << archive_error_string(zip);
    found.push_back(e);
  }
  archive_read_free(zip);
  return found;
}

TEST(StoredZip, EveryEntryReadsBackWholeUnderItsName) {
  const std::vector<StoredEntry> entries = {
      {"progs.exe", std::string("MZ\0\x01\xff binario", 13)},
      {"DLL/año.dll", "biblioteca"},
      {"vacio.txt", ""},
  };
  std::vector<StoredEntry> read = readBack(storedZip(entries));
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].content, entries[i].content) << entries[i].name;
  }
  EXPECT_TRUE(readBack(storedZip({})).empty());
}

}  // namespace
}  // namespace tavo::host
