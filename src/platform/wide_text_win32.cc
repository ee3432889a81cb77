/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls, and builds the path
 * variants on top by swapping separators.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace tavo::detail {

std::wstring toWide(std::string_view text) {
  // The system call reports a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The first call has no buffer and just measures; the second fills a string of that size. The
  // two bytes of "é" give one wide character.
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string fromWide(std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring toWidePath(std::string_view nativePath) {
  std::wstring wide = toWide(nativePath);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

std::string fromWidePath(std::wstring_view path) {
  std::string native = fromWide(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  // "c:\x" has become "c:/x" by now and leaves as "C:/x"; paths without a drive letter keep their
  // case.
  if (native.size() >= 2 && native[1] == ':' && native[0] >= 'a' && native[0] <= 'z') {
    native[0] = static_cast<char>(native[0] - 'a' + 'A');
  }
  return native;
}

}  // namespace tavo::detail
