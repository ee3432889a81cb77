// What the batch runner's tests share: a temporary folder with drive C: mapped to its "c"
// subfolder, and real zip archives made with libarchive's writer.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/suite_path.h"
#include "tests/support/temp_folder.h"

namespace tavo::batch::test {

struct ZipEntry {
  enum class Kind { kFile, kFolder, kLink };
  std::string name;
  std::string content;  // a file's bytes; a link's target
  Kind kind = Kind::kFile;
  int perm = 0644;
};

// Writes a zip archive of the entries, stored without compression so that a test can find and
// damage an entry's bytes.
inline void writeZip(const std::string& nativePath, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path());
  archive* zip = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(zip), ARCHIVE_OK);
  ASSERT_EQ(archive_write_set_options(zip, "zip:compression=store"), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(zip, nativePath.c_str()), ARCHIVE_OK);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, static_cast<mode_t>(e.perm));
    archive_entry_set_mtime(entry, 1'000'000'000, 0);
    switch (e.kind) {
      case ZipEntry::Kind::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case ZipEntry::Kind::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ZipEntry::Kind::kLink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
    }
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << archive_error_string(zip);
    if (e.kind == ZipEntry::Kind::kFile) {
      ASSERT_EQ(archive_write_data(zip, e.content.data(), e.content.size()),
                static_cast<la_ssize_t>(e.content.size()));
    }
    archive_entry_free(entry);
  }
  ASSERT_EQ(archive_write_close(zip), ARCHIVE_OK);
  archive_write_free(zip);
}

// A temporary folder whose "c" subfolder is drive C: of the drives handed to the commands, as
// the runner hands them its host's.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.makeFolder("c");
    drives_.map('C', temp_.at("c"));
  }

  // The native path of a suite path on C: ("APP\\x" -> <temp>/c/APP/x).
  std::string onC(std::string_view relative) const {
    std::string path = temp_.at("c/" + std::string(relative));
    for (auto& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  }
  void write(std::string_view relative, std::string_view bytes) const {
    temp_.write("c/" + std::string(relative), bytes);
  }
  std::string read(std::string_view relative) const {
    return temp_.read("c/" + std::string(relative));
  }
  bool exists(std::string_view relative) const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(onC(relative), error));
  }
  void makeFolder(std::string_view relative) const {
    temp_.makeFolder("c/" + std::string(relative));
  }
  void makeReadOnly(std::string_view relative) const {
    std::filesystem::permissions(onC(relative), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
  }

  tavo::test::TempFolder temp_;
  DriveTable drives_;  // C: is the folder's "c", Z: is "/"
};

}  // namespace tavo::batch::test
