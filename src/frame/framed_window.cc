/*
 * Takes a window procedure through its opening, its events, the children it runs and its closing.
 * init checks the user's access before anything is opened, and sums the rights once; run later
 * uses that sum to decide which request a child receives. The control security is applied to the
 * open window and also gathers the control names that Alt+F12 hands on to ZUL045. Subclasses join
 * in through the hooks, whose order init and kill fix.
 */
#include "frame/framed_window.h"

#include "module/module_objects.h"
#include "platform/fixed_text.h"
#include "runtime/runtime.h"
#include "suite/framework.h"
#include "suite/shared_values.h"

namespace tavo::frame {

FramedWindow::FramedWindow(const module::WindowProcedure& procedure)
    : detail::WindowHolder(procedure.window(), procedure.procedureName),
      suite::WindowManager(windowObject),
      procedure_(procedure) {
  windowObject.bind("GLO:TREG", progressBar_);
}

int FramedWindow::init() {
  auto& v = suite::values();
  suite::ErrorClass* handler = module::currentErrors();
  if (handler) handler->setProcedureName(procedure_.procedureName);
  beforeRequest();
  // Read before the thread's request is cleared below; a subclass can act ahead of it in
  // beforeRequest.
  request = suite::globalRequest();
  if (int r = suite::WindowManager::init(); r != suite::kLevelBenign) return r;
  vcrRequest = &suite::vcrRequest();
  errors = handler;
  toolbar_.init();
  addItem(toolbar_);
  // Cleared once taken, so that a procedure run later on this thread does not inherit this
  // request.
  suite::globalRequest() = 0;
  suite::globalResponse() = 0;
  addItem(module::translator());
  v.zulProceso.set(procedure_.procedureName);
  // A refused user leaves here, before beforeOpen and the opening of the window, and the rights
  // sum stays 0.
  if (!suite::O_VERIFI(procedure_.procedureName, v.zulAplicacion.get(), v.zulUsuario.get())) {
    return suite::kLevelFatal;
  }
  // Kept in one byte, so the sum wraps at 256; flags of 1, 0, 1 and 0 give 2.
  rightsSum_ = static_cast<std::uint8_t>(v.zulAAdi.get() + v.zulAMod.get() + v.zulABor.get() +
                                         v.zulAVeronly.get());
  beforeOpen();
  window_.open();
  afterOpen();
  window_.alert(rt::Key::kAltF12);
  applyControlSecurity();
  window_.alert(rt::Key::kAltF11);
  afterSecurity();
  return suite::kLevelBenign;
}

void FramedWindow::applyControlSecurity() {
  auto& v = suite::values();
  zulQueueCtl_.clear();
  securitySwitch_ = cut(suite::LEERSPR(procedure_.procedureName, v.zulAplicacion.get()), 1);
  for (const auto& name : procedure_.securedControls) {
    // The name is gathered before the switch is tested, so the list for Alt+F12 is complete even
    // when the security is off.
    zulQueueCtl_.push_back(std::string(rtrim(cut(name, 41))));
    if (securitySwitch_ != "1") continue;
    std::string security =
        suite::LEERSCC(v.zulGrupo.get(), name, procedure_.procedureName, v.zulAplicacion.get());
    // The first character picks the rule and the second refines it: "1D" disables the control, "1"
    // alone hides it, and "2X" disables it only when the window was opened for a change. A missing
    // second character counts as a blank, so "2" alone changes nothing.
    std::string noejec = security.substr(0, 1);
    std::string ver = security.size() > 1 ? security.substr(1, 1) : " ";
    rt::ControlRef control = window_.control(name);
    if (noejec == "1") {
      if (upper(ver) == "D") {
        control.disable();
      } else {
        control.hide();
      }
    } else if (noejec == "2" && request == suite::kChangeRecord && !isBlank(ver)) {
      control.disable();
    }
  }
}

int FramedWindow::takeWindowEvent(const rt::Event& event) {
  int result = suite::WindowManager::takeWindowEvent(event);
  if (event.kind != rt::EventKind::kAlertKey) return result;
  auto& v = suite::values();
  if (event.key == rt::Key::kAltF11) {
    // "Tavo:BrwINI" gives the topic "Tavo_BrwINI".
    std::string topic = replaceAll(procedure_.procedureName, ":", "_");
    suite::O_TRAERTF(rtrim(topic), procedure_.procedureName, "tavo", v.zulAplicacion.get());
  } else if (event.key == rt::Key::kAltF12) {
    askSecurityDefinition();
  }
  return result;
}

void FramedWindow::askSecurityDefinition() {
  auto& v = suite::values();
  rt::MessageRequest question;
  question.text =
      "Define Seguridad en tavo| para el Procedimiento :| ? " + procedure_.procedureName;
  question.caption = "TAVO VERSION " + std::string(rtrim(v.zulCnfopcion.get()));
  question.icon = rt::Icon::kInformation;
  question.buttons = {rt::Button::kYes, rt::Button::kCancel};
  question.defaultButton = rt::Button::kCancel;
  question.procedure = procedure_.procedureName;
  if (rt::Runtime::message(question) != rt::Button::kYes) return;
  // Set again because a child run since the opening has put its own name here in its init.
  v.zulProceso.set(procedure_.procedureName);
  if (suite::O_VERIFI("ZUL045", v.zulAplicacion.get(), v.zulUsuario.get())) {
    suite::ZUL045(zulQueueCtl_, zulQueueCmp_);
  }
}

int FramedWindow::run(int number, int request) {
  if (rightsSum_ == 0) request = suite::kViewRecord;
  return runChild(number, request);
}

// A window that overrides nothing runs no child and reports the request as cancelled.
int FramedWindow::runChild(int, int) {
  return suite::kRequestCancelled;
}

int FramedWindow::kill() {
  // Any result but benign, as for a window never opened, skips the subclass's closing step.
  if (int r = suite::WindowManager::kill(); r != suite::kLevelBenign) return r;
  closing();
  if (suite::ErrorClass* handler = module::currentErrors()) handler->setProcedureName();
  return suite::kLevelBenign;
}

void FramedWindow::cancelWith(const char* control) {
  setCancelControl(window_.control(control).index());
}

bool FramedWindow::is(const rt::Event& event, std::string_view control) {
  return event.control == window_.control(control).index();
}

void FramedWindow::tell(std::string text, rt::Icon icon, std::string caption) {
  rt::MessageRequest message;
  message.text = std::move(text);
  message.caption = std::move(caption);
  message.icon = icon;
  message.buttons = {rt::Button::kOk};
  message.defaultButton = rt::Button::kOk;
  message.procedure = procedure_.procedureName;
  rt::Runtime::message(message);
}

void FramedWindow::failedToWrite(const std::string& path) {
  // Without a current error handler nothing is counted, but the user still gets the message.
  if (suite::ErrorClass* handler = module::currentErrors()) {
    handler->reportTold(path, "Write", "no se pudo grabar el archivo");
  }
  tell("No se pudo grabar el archivo " + path, rt::Icon::kExclamation);
}

}  // namespace tavo::frame
