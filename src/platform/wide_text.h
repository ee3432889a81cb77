// Text at the boundary of the system's wide (UTF-16) calls: the program's UTF-8 inside, UTF-16
// outside, and native paths with the system's own separator. Windows only (wide_text_win32.cc).
#pragma once

#include <string>
#include <string_view>

namespace tavo::detail {

std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);
// A native path ("C:/x/y") as the wide calls take it ("C:\x\y").
std::wstring toWidePath(std::string_view nativePath);
// A path the system gave, as a native path: "/" separators, the drive letter in upper case.
std::string fromWidePath(std::wstring_view path);

}  // namespace tavo::detail
