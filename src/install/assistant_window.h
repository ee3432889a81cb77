// What the two installation assistants' windows share: their model file dialog, their messages,
// and what they do with all their controls at once. An install step disables every control while
// it works and then gives each back the state it had; a layout shows and hides controls, but
// never shows one that the control security hid when the window opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dialogs.h"
#include "runtime/window.h"

namespace tavo::install {

// The file dialog "Buscar Modelo" over the installation models; the chosen file as a suite path,
// or nothing when the user cancelled. The working folder is the same afterwards.
std::optional<std::string> askModelPath(const std::string& procedure);

// A message with the OK button alone, for the window of `procedure`.
void tell(const std::string& procedure, std::string text, rt::Icon icon);

// The controls of one window, on its procedure's thread.
class AssistantControls {
 public:
  explicit AssistantControls(rt::Window& window) : window_(window) {}

  // Takes note of the controls hidden now, when the window's own preparation starts: the control
  // security hid them.
  void noteSecurityHidden();
  // Hides the control, or shows it unless the control security hid it.
  void show(std::string_view control, bool shown);

  void disableAll();
  // Gives every control the enabled state it had at `disableAll`: a control the control security
  // disabled stays disabled.
  void restoreEnabled();

 private:
  rt::Window& window_;
  std::vector<bool> securityHidden_;
  std::vector<bool> enabled_;
};

}  // namespace tavo::install
