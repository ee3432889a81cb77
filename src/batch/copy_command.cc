/*
 * Copies a single file, or the regular files a wildcard matches, and answers with one line of log
 * text. A plain source goes straight to copyOneFile; a wildcard is expanded first and each match
 * goes through the same function with the same target. There the target is resolved by
 * destinationOf, the refusals are checked, the bytes are streamed into an AtomicFileWriter and
 * committed, and the time and execute bits are set last. The "error: " prefix is how copyFile
 * tells a failed copy from a good one, so each failure text has to keep it.
 */
#include "batch/copy_command.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "batch/command_files.h"
#include "batch/path_patterns.h"
#include "platform/atomic_file.h"
#include "platform/suite_path.h"

namespace tavo::batch {
namespace {

namespace fs = std::filesystem;

// 1 MiB per read, so memory use does not grow with the file.
constexpr std::size_t kChunk = 1u << 20;

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// The native file the copy goes to, or the error that stops it.
struct Destination {
  std::string path;
  // Empty on success; path is to be used just in that case.
  std::string error;
};

Destination destinationOf(std::string_view target, const fs::path& source,
                          const DriveTable& drives) {
  // The separators are dropped for the lookup alone; target keeps them, because a final one
  // matters further down.
  auto native = toNativePath(withoutFinalSeparators(target), drives);
  if (!native) return {{}, "error: no existe la unidad de " + std::string(target)};
  std::error_code error;
  if (fs::is_directory(*native, error)) {
    // Reuses the spelling already in the folder, so copying datos.zip where DATOS.ZIP exists
    // replaces that file and does not add a second one differing in case.
    std::string name = source.filename().string();
    return {(fs::path(*native) / existingName(*native, name).value_or(name)).string(), {}};
  }
  // The target is not an existing folder here, so a final separator names a folder that is
  // missing; without this test a file would be created under that name.
  if (endsWithSeparator(target)) return {{}, "error: no existe la carpeta " + std::string(target)};
  fs::path folder = fs::path(*native).parent_path();
  if (!fs::is_directory(folder, error)) {
    return {{}, "error: no existe la carpeta " + splitLastComponent(target).folder};
  }
  return {*native, {}};
}

std::string copyOneFile(std::string_view source, std::string_view target, const DriveTable& drives);

}  // namespace

std::string copyFile(std::string_view source, std::string_view target, const DriveTable& drives) {
  PathParts parts = splitLastComponent(source);
  if (!hasWildcards(parts.name)) return copyOneFile(source, target, drives);
  Matches matches = findMatches(source, drives);
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& name : matches.names) {
    // Folders drop out before the count, so "*.dll" matching one file and one folder is treated as
    // a single match.
    if (fs::is_regular_file(fs::path(*matches.folder) / name, error)) files.push_back(name);
  }
  if (files.empty()) return "error: no existe " + std::string(source);
  auto targetFolder = toNativePath(withoutFinalSeparators(target), drives);
  bool intoFolder = targetFolder && fs::is_directory(*targetFolder, error);
  // Several files into one file would be joined into it; only a folder takes them apart.
  if (files.size() > 1 && !intoFolder) {
    return "error: " + fileCount(files.size()) + " que copiar y " + std::string(target) +
           " no es una carpeta";
  }
  // A lone match behaves like a source written out in full, so the target may be a new file name.
  // parts.folder still ends in its separator, so joining is plain concatenation.
  if (files.size() == 1) return copyOneFile(parts.folder + files[0], target, drives);
  std::size_t copied = 0;
  std::string firstError;
  for (const auto& name : files) {
    std::string outcome = copyOneFile(parts.folder + name, target, drives);
    // 7 is the length of "error: ". A failure does not stop the remaining files; the first reason
    // is kept for the summary.
    if (outcome.starts_with("error: ")) {
      if (firstError.empty()) firstError = outcome.substr(7);
    } else {
      ++copied;
    }
  }
  // targetFolder holds a value here: there are several files, and the case where they do not go
  // into a folder has already returned.
  std::string into = shownPath(*targetFolder, drives);
  if (into.back() != '\\') into += '\\';
  if (firstError.empty()) return "copiados " + fileCount(copied) + " a " + into;
  return "error: copiados " + std::to_string(copied) + " de " + fileCount(files.size()) + " a " +
         into + " (" + firstError + ")";
}

namespace {

std::string copyOneFile(std::string_view source, std::string_view target,
                        const DriveTable& drives) {
  auto from = toNativePath(source, drives);
  std::error_code error;
  if (!from || !fs::exists(*from, error)) return "error: no existe " + std::string(source);
  if (!fs::is_regular_file(*from, error)) return "error: no es un archivo: " + std::string(source);

  Destination to = destinationOf(target, *from, drives);
  if (!to.error.empty()) return to.error;
  if (fs::is_directory(to.path, error))
    return "error: es una carpeta: " + shownPath(to.path, drives);
  // equivalent compares the files themselves and not their paths, so a source reached through a
  // link or another spelling is recognised too.
  if (fs::exists(to.path, error) && fs::equivalent(*from, to.path, error)) {
    return "error: no se puede copiar un archivo sobre sí mismo";
  }
  // Has to be tested explicitly: renaming over a file needs write permission on its folder, not on
  // the file, so the system would not refuse it.
  if (isReadOnly(to.path)) return "error: es de solo lectura: " + shownPath(to.path, drives);

  std::ifstream in(*from, std::ios::binary);
  if (!in) return "error: no se puede leer " + std::string(source);
  AtomicFileWriter out;
  if (!out.begin(to.path)) {
    return "error: no se puede escribir " + shownPath(to.path, drives) + " (" + reasonOfErrno() +
           ")";
  }
  std::vector<char> buffer(kChunk);
  // The last read usually comes up short and sets the fail bit, so gcount decides what is written:
  // 2.5 MiB arrive as 1, 1 and 0.5. An empty source writes nothing and still reaches the commit.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && !out.write({buffer.data(), got})) {
      return "error: no se puede escribir " + shownPath(to.path, drives) + " (" + reasonOfErrno() +
             ")";
    }
  }
  // The loop ends on a read error as well as at the end of the file. Committing without this test
  // would put a truncated copy in place.
  if (!in.eof()) return "error: no se puede leer " + std::string(source);
  if (!out.commit()) {
    return "error: no se puede escribir " + shownPath(to.path, drives) + " (" + reasonOfErrno() +
           ")";
  }
  // Done after the commit, when to.path names the new file. An unreadable time is passed on as
  // nothing and does not fail the copy.
  std::optional<fs::file_time_type> modified = fs::last_write_time(*from, error);
  if (error) modified.reset();
  bool executable =
      (fs::status(*from, error).permissions() & fs::perms::owner_exec) != fs::perms::none;
  keepStamp(to.path, modified, executable);
  return "copiado a " + shownPath(to.path, drives);
}

}  // namespace

}  // namespace tavo::batch
