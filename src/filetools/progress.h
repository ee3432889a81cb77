// The progress bar GLO:TREG of a process that works through a number of items: items done × 100
// / items to do (whole part), 0 while there is nothing to do. The window is redisplayed only when
// the bar moves, and a value past 100 is shown as a full bar, so that a process that steps through
// thousands of lines is not slowed by redisplaying a long list at every line.
#pragma once

#include "runtime/window.h"

namespace tavo::filetools {

class Progress {
 public:
  // Sets the bar to 0.
  Progress(rt::Window& window, long long toDo);
  // One more item done.
  void step();
  // The bar back to 0, redisplayed.
  void finish();

 private:
  void show(long long value);

  rt::Window& window_;
  long long toDo_;
  long long done_ = 0;
  long long shown_ = -1;
};

}  // namespace tavo::filetools
