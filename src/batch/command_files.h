// What the file commands of the batch runner share: how a file is shown in the log, the names
// and attributes they look at, and the reasons they give.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/suite_path.h"

namespace tavo::batch {

// A native path as the log shows it: the suite path that names it among `drives`, or the native
// path when no drive covers it.
std::string shownPath(const std::string& nativePath, const DriveTable& drives);

// The name under which `name` exists in the native folder: itself when it exists as written,
// else the first entry equal to it ignoring case (in byte order); nothing when there is none.
std::optional<std::string> existingName(const std::string& folder, std::string_view name);

// True for a file its owner may not write: the suite's read-only attribute. Copies, unpacking
// and "Del" leave such a file as it is, whoever runs them.
bool isReadOnly(const std::string& nativePath);

// Gives a file just written the modification time it had at its source (when known), and makes
// it executable, for whoever may read it, when the source was.
void keepStamp(const std::string& nativePath,
               std::optional<std::filesystem::file_time_type> modified, bool executable);

// Why a file operation failed, in the users' words.
std::string reasonOf(std::error_code error);
std::string reasonOfErrno();

// "1 archivo", "3 archivos".
std::string fileCount(std::size_t count);

}  // namespace tavo::batch
