/*
 * Runs the model dialog and the model check for both assistants, and drives their controls through
 * AssistantControls, which keeps two lists of flags indexed by control position.
 * noteSecurityHidden has to run before a layout hides anything, since it records whatever is
 * hidden at that moment. restoreEnabled gives back only what the preceding disableAll recorded.
 */
#include "install/assistant_window.h"

#include "frame/chosen_path.h"
#include "suite/select_file_class.h"

namespace tavo::install {

void AssistantWindow::lookUpModel() {
  update();
  suite::SelectFileClass dialog;
  dialog.init("Buscar Modelo", /*restoreFolder=*/true);
  dialog.setMask("Modelos", "arch*.mdl");
  dialog.addMask("Todos los Modelos", "*.mdl");
  // A cancelled dialog leaves the model as it was; a long path takes its short form.
  frame::takeChosenPath(modeloTpwi_, dialog.ask(procedureName()), procedureName());
  applyLayout();
  reset();
}

bool AssistantWindow::modelGiven() {
  if (!modeloTpwi_.blank()) return true;
  tell("Debe indicar modelo", rt::Icon::kInformation);
  window().control("?GLO:MODELOTPWI").focus();
  return false;
}

void AssistantControls::noteSecurityHidden() {
  securityHidden_.assign(window_.controlCount(), false);
  for (std::size_t i = 0; i < securityHidden_.size(); ++i) {
    securityHidden_[i] = !rt::ControlRef(window_, static_cast<int>(i)).visible();
  }
}

void AssistantControls::show(std::string_view control, bool shown) {
  rt::ControlRef ref = window_.control(control);
  auto index = static_cast<std::size_t>(ref.index());
  // Hiding needs no check. For showing, an index beyond the noted flags, as before
  // noteSecurityHidden has run, counts as not hidden by security.
  if (!shown) {
    ref.hide();
  } else if (index >= securityHidden_.size() || !securityHidden_[index]) {
    ref.unhide();
  }
}

void AssistantControls::disableAll() {
  enabled_.assign(window_.controlCount(), true);
  for (std::size_t i = 0; i < enabled_.size(); ++i) {
    rt::ControlRef ref(window_, static_cast<int>(i));
    enabled_[i] = ref.enabled();
    ref.disable();
  }
}

void AssistantControls::restoreEnabled() {
  for (std::size_t i = 0; i < enabled_.size(); ++i) {
    rt::ControlRef ref(window_, static_cast<int>(i));
    if (enabled_[i]) ref.enable();
  }
  // Emptying the list makes a second call do nothing until disableAll records the states again.
  enabled_.clear();
}

}  // namespace tavo::install
