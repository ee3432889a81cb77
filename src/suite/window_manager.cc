/*
 * Takes a window from opening through its event loop to closing, in steps a derived window can
 * override. Each event goes through takeEvent to the handler for its kind; pressing cancel or OK
 * sets response and posts a close, and the loop runs until the close event arrives or a handler
 * returns kLevelFatal. runWindow also covers an early end.
 */
#include "suite/window_manager.h"

namespace tavo::suite {

int WindowManager::run() {
  int result = init();
  // Set before kill, which reads it.
  initialised_ = result == kLevelBenign;
  if (initialised_) ask();
  kill();
  return response;
}

int WindowManager::run(int /*number*/, int /*request*/) {
  return kRequestCancelled;
}

int WindowManager::init() {
  return kLevelBenign;
}

int WindowManager::ask() {
  closing_ = false;
  while (!closing_) {
    rt::Event event = window_.waitEvent();
    if (takeEvent(event) == kLevelFatal) break;
  }
  return kLevelBenign;
}

// A window that never finished opening has nothing to close: its own closing steps are skipped.
int WindowManager::kill() {
  return initialised_ ? kLevelBenign : kLevelNotify;
}

int WindowManager::takeEvent(const rt::Event& event) {
  switch (event.kind) {
    case rt::EventKind::kAccepted:
      return takeAccepted(event);
    case rt::EventKind::kNewSelection:
      return takeNewSelection(event);
    default:
      return takeWindowEvent(event);
  }
}

int WindowManager::takeWindowEvent(const rt::Event& event) {
  if (event.kind == rt::EventKind::kCloseWindow) closing_ = true;
  return kLevelBenign;
}

int WindowManager::takeAccepted(const rt::Event& event) {
  // Both ids start at -1, so the check for 0 or more keeps an unset one from matching.
  if (event.control >= 0 && event.control == cancelControl_) {
    response = kRequestCancelled;
    postClose();
    return kLevelNotify;
  }
  if (event.control >= 0 && event.control == okControl_) {
    response = kRequestCompleted;
    postClose();
    return kLevelNotify;
  }
  return kLevelBenign;
}

int WindowManager::takeNewSelection(const rt::Event&) {
  return kLevelBenign;
}

void WindowManager::reset(bool /*force*/) {
  window_.display();
}

int runWindow(WindowManager& manager) {
  int response;
  try {
    response = manager.run();
  } catch (const EndProcedure&) {
    // The throw leaves run without its return value, so the response is taken from the manager,
    // cancelled unless set earlier.
    response = manager.response;
  }
  manager.window().close(response);
  globalResponse() = response;
  return response;
}

}  // namespace tavo::suite
