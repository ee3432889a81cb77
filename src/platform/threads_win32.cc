#include <windows.h>

#include "platform/threads_system.h"
#include "platform/wide_text.h"

namespace tavo::detail {
namespace {

struct Start {
  void (*run)(void*);
  void* argument;
};

DWORD WINAPI startRoutine(void* start) {
  Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.run(s.argument);
  return 0;
}

// A fiber-local slot: the system hands its value to the callback when the thread ends, whoever
// started it, whatever the compiler's runtime has freed by then.
void WINAPI releaseAtEnd(void* objects) {
  if (objects != nullptr) releaseThreadObjects(objects);
}

DWORD releaseSlot() {
  static const DWORD slot = FlsAlloc(releaseAtEnd);
  return slot;
}

}  // namespace

void releaseAtThreadEnd(void* objects) {
  FlsSetValue(releaseSlot(), objects);
}

bool startSystemThread(void (*run)(void* argument), void* argument, std::size_t stackSize) {
  auto* start = new Start{run, argument};
  // The size reserved for the stack, not merely its first commitment.
  HANDLE thread = CreateThread(nullptr, stackSize, startRoutine, start,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    delete start;
    return false;
  }
  CloseHandle(thread);  // detached: nobody joins it
  return true;
}

void nameSystemThread(const std::string& name) {
  // Looked up, for the system's headers of older releases lack it.
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (describe != nullptr && !name.empty()) describe(GetCurrentThread(), toWide(name).c_str());
}

}  // namespace tavo::detail
