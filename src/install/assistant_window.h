// What the two installation assistants' windows share: the frame, their model file dialog and
// the guard of their install step, and what they do with all their controls at once. An install
// step disables every control while it works and then gives each back the state it had; a layout
// shows and hides controls, but never shows one that the control security hid when the window
// opened.
#pragma once

#include <string_view>
#include <vector>

#include "frame/framed_window.h"
#include "module/window_procedures.h"
#include "runtime/variable.h"
#include "runtime/window.h"

namespace tavo::install {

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

// An installation assistant's window: its model is GLO:MODELOTPWI, chosen behind "...".
class AssistantWindow : public frame::FramedWindow {
 public:
  explicit AssistantWindow(const module::WindowProcedure& procedure) : FramedWindow(procedure) {
    window().bind("GLO:MODELOTPWI", modeloTpwi_);
  }

 protected:
  // Shows and hides the controls for the window's state.
  virtual void applyLayout() = 0;

  // "...": the file dialog "Buscar Modelo" over the installation models. A chosen model, as a
  // suite path, becomes the window's model; a cancelled dialog leaves the model as it was. The
  // working folder is the same afterwards; the window is laid out and redisplayed.
  void lookUpModel();
  // The install step's guard: false, after saying "Debe indicar modelo" and putting the focus on
  // the model, when the window has none.
  bool modelGiven();

  // GLO:MODELOTPWI: the window's model, kept in its own settings key ("MdlArchivos", "MdlInst").
  rt::TextVariable modeloTpwi_{60};
  AssistantControls controls_{window()};
};

}  // namespace tavo::install
