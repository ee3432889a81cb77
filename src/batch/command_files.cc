/*
 * Small stateless helpers that the copy, delete and program-running commands build on. They turn
 * native paths and error codes into log text, find a name on disk whatever its case, read the
 * owner's write bit and carry time and execute bits over to a copy. The filesystem calls take an
 * error_code, so a failure there shows as an empty or false result, or is ignored, instead of
 * being thrown.
 */
#include "batch/command_files.h"

#include <cerrno>
#include <filesystem>

#include "platform/fixed_text.h"
#include "platform/suite_path.h"

namespace tavo::batch {

namespace fs = std::filesystem;

std::string shownPath(const std::string& nativePath, const DriveTable& drives) {
  return toSuitePath(nativePath, drives).value_or(nativePath);
}

std::optional<std::string> existingName(const std::string& folder, std::string_view name) {
  std::error_code error;
  // The exact spelling wins before the folder is listed. symlink_status does not follow links, so
  // a dangling link still counts as existing.
  if (fs::exists(fs::symlink_status(fs::path(folder) / name, error))) return std::string(name);
  std::string wanted = upper(name);
  std::optional<std::string> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string candidate = it->path().filename().string();
    // Listing order is unspecified, so the smallest name in byte order is kept: for "datos.zip",
    // with "Datos.zip" and "DATOS.ZIP" on disk, the result is "DATOS.ZIP".
    if (upper(candidate) == wanted && (!found || candidate < *found)) found = candidate;
  }
  return found;
}

bool isReadOnly(const std::string& nativePath) {
  std::error_code error;
  fs::file_status status = fs::status(nativePath, error);
  // A missing file gives an error and so counts as writable, which lets a new target through. The
  // mode bits are read directly, so root gets the same answer as anyone else.
  return !error && fs::is_regular_file(status) &&
         (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void keepStamp(const std::string& nativePath, std::optional<fs::file_time_type> modified,
               bool executable) {
  std::error_code ignored;  // a file without its time or mode is still the right file
  if (modified) fs::last_write_time(nativePath, *modified, ignored);
  if (executable) {
    fs::perms current = fs::status(nativePath, ignored).permissions();
    fs::perms add = fs::perms::none;
    // Each class gains execute just where it has read: 0640 becomes 0750.
    if ((current & fs::perms::owner_read) != fs::perms::none) add |= fs::perms::owner_exec;
    if ((current & fs::perms::group_read) != fs::perms::none) add |= fs::perms::group_exec;
    if ((current & fs::perms::others_read) != fs::perms::none) add |= fs::perms::others_exec;
    fs::permissions(nativePath, add, fs::perm_options::add, ignored);
  }
}

std::string reasonOf(std::error_code error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return "permiso denegado";
  }
  if (error == std::errc::read_only_file_system) return "unidad de solo lectura";
  if (error == std::errc::no_space_on_device) return "no queda espacio";
  if (error == std::errc::no_such_file_or_directory) return "no existe";
  if (error == std::errc::not_a_directory) return "una parte de la ruta no es una carpeta";
  if (error == std::errc::is_a_directory) return "es una carpeta";
  if (error == std::errc::file_exists) return "ya existe";
  return error.message();
}

std::string reasonOfErrno() {
  // Takes errno as it stands at the call; the generic category lets it match the errc values
  // tested above.
  return reasonOf(std::error_code(errno, std::generic_category()));
}

std::string fileCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " archivo" : " archivos");
}

}  // namespace tavo::batch
