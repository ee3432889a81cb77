// The progress bar GLO:TREG of the windows' processes: items done × 100 / items to do (whole
// part), 0 while there is nothing to count by, and at most 100, a full bar, when the count runs
// past an estimate.
#pragma once

#include "runtime/window.h"

namespace tavo::frame {

int progressPercent(long long done, long long total);

// The bar of a process that works through a number of items. The window is redisplayed only when
// the bar moves, so that a process that steps through thousands of lines is not slowed by
// redisplaying a long list at every line.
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

}  // namespace tavo::frame
