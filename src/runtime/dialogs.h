// Message boxes and file dialogs. A procedure asks on its own thread and is blocked until the
// answer comes: from the user of a real window, or from the script that drives the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::rt {

enum class Icon { kNone, kInformation, kQuestion, kExclamation };
enum class Button { kOk, kYes, kNo, kCancel };

std::string iconName(Icon icon);
std::string buttonName(Button button);
std::optional<Button> parseButton(std::string_view name);  // "OK", "Yes", ... ignoring case
// The buttons' Spanish captions in a real window.
std::string buttonCaption(Button button);

struct MessageRequest {
  std::string text;  // "|" starts a new line
  std::string caption;
  Icon icon = Icon::kNone;
  std::vector<Button> buttons = {Button::kOk};
  Button defaultButton = Button::kOk;
  std::string procedure;  // of the asking window, for the driver's messages
};

struct FileFilter {
  std::string description;  // "Modelos"
  std::string pattern;      // "arch*.mdl"
};

struct FileDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  bool restoreFolder = true;  // the working folder is the same after the dialog as before
  std::string procedure;
};

// The one-line result a window leaves when one of its processes ends: no box to answer, only a
// line the user sees (the desktop's activity list, a script's transcript).
struct Notice {
  std::string procedure;  // "Tavo:WinGenCPR"
  std::string caption;    // of the window, as the user knows it
  std::string text;       // "11 periodos generados (CAI) para la bodega 01"
};

// Who answers dialogs when a script drives the run.
class DialogAnswerer {
 public:
  virtual ~DialogAnswerer() = default;
  virtual Button answerMessage(const MessageRequest& request) = 0;
  // A suite path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> answerFileDialog(const FileDialogRequest& request) = 0;
};

}  // namespace tavo::rt
