/*
 * Finds a zip archive by its suite path, opens it with libarchive and unpacks it entry by entry
 * below one native folder. Each entry's name is first cut into checked components; then its
 * folders are found or made one level at a time, and its data goes through an atomic writer that
 * replaces the target only on commit. A problem with one entry becomes a note and the loop goes
 * on, while an archive that cannot be read further ends it. The files written and the notes are
 * gathered in one object, which turns them into the log text at the end.
 */
#include "batch/unzip_command.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "batch/command_files.h"
#include "batch/path_patterns.h"
#include "platform/atomic_file.h"
#include "platform/suite_path.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

// 65536 bytes, both for libarchive's reads of the archive and for the buffer of unpacked data.
constexpr std::size_t kChunk = 1u << 16;
constexpr std::size_t kIssuesShown = 10;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePointer = std::unique_ptr<archive, ArchiveDeleter>;

// The dot is looked for in the last component only, so a folder such as "V1.2\PROGS" does not keep
// ".zip" from being tried. A folder with the candidate's name is passed over, as only regular
// files count.
std::optional<std::string> findArchive(std::string_view archive, const DriveTable& drives) {
  std::vector<std::string> candidates;
  if (splitLastComponent(archive).name.find('.') == std::string::npos) {
    candidates.push_back(std::string(archive) + ".zip");
  }
  candidates.emplace_back(archive);
  for (const auto& candidate : candidates) {
    auto native = toNativePath(candidate, drives);
    std::error_code error;
    if (native && fs::is_regular_file(*native, error)) return native;
  }
  return std::nullopt;
}

// libarchive gives null when it cannot supply the name as UTF-8, and both calls may do so; an
// entry without a name becomes "".
std::string entryName(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
  // A name that is not marked UTF-8 is kept byte for byte.
  const char* raw = archive_entry_pathname(entry);
  return raw != nullptr ? raw : "";
}

// Unpacks the entries of one archive below one folder, noting what it could not do.
class Unpacker {
 public:
  // The reader is borrowed and the drive table held by reference, so both must outlive this
  // object.
  Unpacker(archive* reader, std::string root, const DriveTable& drives)
      : reader_(reader), root_(std::move(root)), drives_(drives) {}

  // False when the archive cannot be read on: it is damaged from here on.
  bool unpack(archive_entry* entry) {
    std::string name = entryName(entry);
    EntryPath path = entryPath(name);
    if (!path.refusal.empty()) return refuse(name, path.refusal);
    // Asked apart from the file type, because a hard link can carry the type of a regular file.
    if (archive_entry_hardlink(entry) != nullptr) return refuse(name, "es un enlace");
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        // The result is not needed: folderOf has already noted a failure, and the next entry is
        // read either way.
        folderOf(path.components, path.components.size());
        return true;
      case AE_IFREG:
        break;
      case AE_IFLNK:
        return refuse(name, "es un enlace");
      default:
        return refuse(name, "no es un archivo ni una carpeta");
    }
    // A name such as "./" loses all its components. Without this check, size() - 1 would wrap
    // round in unpackFile and back() would read an empty vector.
    if (path.components.empty()) return refuse(name, "no tiene nombre");
    return unpackFile(entry, name, path.components);
  }

  void damaged() { note("error: archivo dañado (" + readerError() + ")"); }

  std::string outcome() const {
    std::string folder = shownPath(root_, drives_);
    // "C:\APP" gets its final separator here, "C:\" already has one, and a path starting with "/"
    // is left as it is. Both front() and back() need a text that is not empty.
    if (folder.front() != '/' && folder.back() != '\\') folder += '\\';  // a suite folder
    std::string text = "desempaquetado: " + fileCount(files_) + " en " + folder;
    for (std::size_t i = 0; i < issues_.size() && i < kIssuesShown; ++i) text += "; " + issues_[i];
    // With 12 issues, ten are written out and the text ends in "y 2 avisos más".
    if (issues_.size() > kIssuesShown) {
      text += "; y " + std::to_string(issues_.size() - kIssuesShown) + " avisos más";
    }
    return text;
  }

 private:
  bool unpackFile(archive_entry* entry, const std::string& name,
                  const std::vector<std::string>& components) {
    auto folder = folderOf(components, components.size() - 1);
    // True, because only this entry is lost: libarchive skips its unread data when the next header
    // is asked for.
    if (!folder) return true;
    const std::string& last = components.back();
    // The spelling on disk wins: PROGS.EXE goes over an existing progs.exe instead of beside it.
    std::string target = (fs::path(*folder) / existingName(*folder, last).value_or(last)).string();
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(target, error))) {
      return note("error: es una carpeta: " + shownPath(target, drives_));
    }
    // Has to be asked, because a rename over a file depends on the folder's permissions, not on
    // the file's own.
    if (isReadOnly(target)) return note("error: es de solo lectura: " + shownPath(target, drives_));
    AtomicFileWriter out;
    if (!out.begin(target)) return cannotWrite(target);
    std::vector<char> buffer(kChunk);
    for (;;) {
      la_ssize_t got = archive_read_data(reader_, buffer.data(), buffer.size());
      if (got == 0) break;
      // Returning before commit keeps the earlier target. A fatal error gives false, which ends
      // the loop in unzipArchive.
      if (got < 0) {
        note("error: archivo dañado en " + name + " (" + readerError() + ")");
        return got != ARCHIVE_FATAL;  // a bad checksum spoils this entry only
      }
      if (!out.write({buffer.data(), static_cast<std::size_t>(got)})) return cannotWrite(target);
    }
    if (!out.commit()) return cannotWrite(target);
    std::optional<fs::file_time_type> modified;
    if (archive_entry_mtime_is_set(entry)) {
      modified = fs::file_time_type::clock::from_sys(
          std::chrono::system_clock::from_time_t(archive_entry_mtime(entry)));
    }
    // Stamped after the commit, when the path names the new file. 0100 is the owner's execute bit,
    // set in 0755 and not in 0644.
    keepStamp(target, modified, (archive_entry_perm(entry) & 0100) != 0);
    ++files_;
    return true;
  }

  // The native folder of the first `count` components, made as needed; nothing (and a note) when
  // it cannot be made or would pass through a link.
  std::optional<std::string> folderOf(const std::vector<std::string>& components,
                                      std::size_t count) {
    std::string folder = root_;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& part = components[i];
      std::string path = (fs::path(folder) / existingName(folder, part).value_or(part)).string();
      std::error_code error;
      // symlink_status looks at the link itself. fs::status would follow it and report a folder,
      // and the entry would land where the link points.
      fs::file_status status = fs::symlink_status(path, error);
      if (fs::is_symlink(status)) {
        note("rechazada " + shownPath(path, drives_) + " (es un enlace)");
        return std::nullopt;
      }
      // A status that could not be read also counts as not existing, so create_directory is tried
      // and supplies the reason for the note.
      if (!fs::exists(status)) {
        // create_directory returns false without an error when the folder is already there, so
        // both results are needed to tell a failure.
        if (!fs::create_directory(path, error) && error) {
          note("error: no se puede crear la carpeta " + shownPath(path, drives_) + " (" +
               reasonOf(error) + ")");
          return std::nullopt;
        }
      } else if (!fs::is_directory(status)) {
        note("error: no es una carpeta: " + shownPath(path, drives_));
        return std::nullopt;
      }
      folder = std::move(path);
    }
    return folder;
  }

  bool refuse(const std::string& name, const std::string& why) {
    return note("rechazada la entrada " + name + " (" + why + ")");
  }

  bool cannotWrite(const std::string& target) {
    return note("error: no se puede escribir " + shownPath(target, drives_) + " (" +
                reasonOfErrno() + ")");
  }

  // Every issue is noted and the archive read on.
  bool note(std::string issue) {
    issues_.push_back(std::move(issue));
    return true;
  }

  std::string readerError() const {
    const char* message = archive_error_string(reader_);
    return message != nullptr ? message : "error de lectura";
  }

  archive* reader_;
  std::string root_;
  const DriveTable& drives_;
  std::size_t files_ = 0;
  std::vector<std::string> issues_;
};

}  // namespace

EntryPath entryPath(std::string_view name) {
  EntryPath path;
  // "c:a.txt" is refused too: a drive counts even with no separator after it.
  bool absolute = (!name.empty() && isSeparator(name[0])) ||
                  (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':');
  if (absolute) {
    path.refusal = "ruta absoluta";
    return path;
  }
  std::size_t pos = 0;
  // "<=" lets a final separator give one last empty part, which is dropped: "dir/" yields "dir" at
  // 0 and an empty part at 4. An empty name gives no components and no refusal.
  while (pos <= name.size()) {
    std::size_t end = pos;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view part = name.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused wherever it stands, even in "sub\..\a.txt", which would stay inside. Clearing the
    // components keeps a refused path from carrying a usable half.
    if (part == "..") {
      path.refusal = "sale de la carpeta";
      path.components.clear();
      return path;
    }
    path.components.emplace_back(part);
  }
  return path;
}

std::string unzipArchive(std::string_view archivePath, std::string_view folder,
                         const DriveTable& drives) {
  auto source = findArchive(archivePath, drives);
  if (!source) return "error: no existe el archivo " + std::string(archivePath);

  ArchivePointer reader(archive_read_new());
  if (!reader) return "error: sin memoria para leer " + shownPath(*source, drives);
  archive_read_support_format_zip(reader.get());
  // The archive is opened before the target folder is touched, so a missing file or one that is
  // not a zip creates nothing.
  if (archive_read_open_filename(reader.get(), source->c_str(), kChunk) != ARCHIVE_OK) {
    const char* message = archive_error_string(reader.get());
    return "error: archivo dañado o que no es ZIP: " + shownPath(*source, drives) + " (" +
           (message != nullptr ? message : "no se puede abrir") + ")";
  }

  auto root = toNativePath(withoutFinalSeparators(folder), drives);
  if (!root) return "error: no existe la unidad de " + std::string(folder);
  std::error_code error;
  fs::file_status status = fs::status(*root, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    return "error: no es una carpeta: " + std::string(folder);
  }
  if (!fs::exists(status) && !fs::create_directories(*root, error) && error) {
    return "error: no se puede crear la carpeta " + std::string(folder) + " (" + reasonOf(error) +
           ")";
  }

  Unpacker unpacker(reader.get(), *root, drives);
  for (;;) {
    archive_entry* entry = nullptr;
    int result = archive_read_next_header(reader.get(), &entry);
    if (result == ARCHIVE_EOF) break;
    // libarchive's failures lie below ARCHIVE_WARN; an entry that comes with a mere warning is
    // still unpacked.
    if (result < ARCHIVE_WARN) {
      unpacker.damaged();
      break;
    }
    if (!unpacker.unpack(entry)) break;
  }
  return unpacker.outcome();
}

}  // namespace tavo::batch
