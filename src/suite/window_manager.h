// The class library's window manager: the shape every window of the suite shares. `run` calls
// `init`, then `ask` when `init` returned 0, then `kill`, and returns the window's response. A
// window derives from it and overrides the steps it needs.
//
// Results of the steps: 0 success, 3 a fatal stop, 5 the event ended there.
#pragma once

#include <functional>
#include <string>

#include "runtime/event.h"
#include "runtime/window.h"
#include "suite/error_class.h"
#include "suite/shared_values.h"
#include "suite/window_helpers.h"

namespace tavo::suite {

inline constexpr int kLevelBenign = 0;
inline constexpr int kLevelFatal = 3;
inline constexpr int kLevelNotify = 5;

// Thrown by a window's code to end its procedure at once, without the closing step.
struct EndProcedure {};

class WindowManager {
 public:
  explicit WindowManager(rt::Window& window) : window_(window) {}
  virtual ~WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  int run();
  // Runs procedure `number` of the window with `request`; the procedure's response.
  virtual int run(int number, int request);

  virtual int init();
  virtual int ask();
  virtual int kill();
  virtual int takeEvent(const rt::Event& event);
  virtual int takeWindowEvent(const rt::Event& event);
  virtual int takeAccepted(const rt::Event& event);
  virtual int takeNewSelection(const rt::Event& event);

  // Takes what the controls show into their variables; shows the variables again.
  void update() { window_.update(); }
  void reset(bool force = false);

  // Pressing the cancel control ends the window cancelled; the OK control ends it completed.
  void setCancelControl(int control) { cancelControl_ = control; }
  void setOkControl(int control) { okControl_ = control; }
  void addItem(ToolbarClass& toolbar) { toolbar_ = &toolbar; }
  void addItem(TranslatorClass& translator) { translator_ = &translator; }

  // Asks the window to close once the current event is done.
  void postClose() { window_.postClose(); }
  // Ends the procedure now: the window closes without the closing step.
  [[noreturn]] void endProcedure() { throw EndProcedure{}; }

  int request = 0;
  int response = kRequestCancelled;
  ErrorClass* errors = nullptr;
  int* vcrRequest = nullptr;

  rt::Window& window() { return window_; }
  bool opened() const { return initialised_; }

 protected:
  rt::Window& window_;

 private:
  int cancelControl_ = -1;
  int okControl_ = -1;
  bool initialised_ = false;
  bool closing_ = false;
  ToolbarClass* toolbar_ = nullptr;
  TranslatorClass* translator_ = nullptr;
};

// Runs a window procedure's manager: `run`, an early end included, then closes the window with the
// response and leaves it in the thread's GLOBALRESPONSE. Returns the response.
int runWindow(WindowManager& manager);

}  // namespace tavo::suite
