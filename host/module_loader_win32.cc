// Loading the module on Windows: its DLL by LoadLibraryW, its name table by GetProcAddress.
#include <windows.h>

#include "host/module_loader.h"
#include "platform/wide_text.h"

namespace tavo::host {
namespace {

// Call this straight after the failing call, because a later Windows call may overwrite the code
// GetLastError reads. FormatMessageW allocates the buffer itself, so it is handed the address of
// `text`; the words are copied out before LocalFree releases it. The trailing line break goes, as
// callers put the text at the end of a one-line message.
std::string lastErrorText() {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "desconocido";
  std::wstring message(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) {
    message.pop_back();
  }
  return tavo::detail::fromWide(message);
}

}  // namespace

bool LoadedModule::load(const std::string& nativePath, std::string& error) {
  HMODULE module = LoadLibraryW(tavo::detail::toWidePath(nativePath).c_str());
  if (module == nullptr) {
    error = "no se puede cargar el módulo " + nativePath + ": " + lastErrorText();
    return false;
  }
  handle_ = module;
  export_ = reinterpret_cast<tavo_export_fn>(
      reinterpret_cast<void*>(GetProcAddress(module, "tavo_export")));
  // `handle_` is already set here, so unload() can release a DLL that lacks the table and leave
  // the object empty.
  if (!export_) {
    error = "el módulo " + nativePath + " no tiene la tabla de nombres tavo_export";
    unload();
    return false;
  }
  return true;
}

void LoadedModule::unload() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
  export_ = nullptr;
}

}  // namespace tavo::host
