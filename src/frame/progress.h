// The progress bar GLO:TREG of the windows' processes: items done × 100 / items to do (whole
// part), 0 while there is nothing to count by, and at most 100, a full bar, when the count runs
// past an estimate.
#pragma once

#include <string>
#include <string_view>

#include "runtime/variable.h"
#include "runtime/window.h"

namespace tavo::frame {

int progressPercent(long long done, long long total);

// A window's own progress bar, bound to its GLO:TREG control: 0 when the window opens, whatever
// another window's process left, and moved only by this window's processes. Every value it takes
// also goes to the suite's shared GLO:TREG, which holds the progress of whichever process moved
// last, as the rest of the suite reads it.
class ProgressBar : public rt::Variable {
 public:
  long long get() const { return value_; }
  void set(long long percent);

  std::string shown() const override { return std::to_string(value_); }
  // Nobody types into a bar.
  void take(std::string_view) override {}

 private:
  long long value_ = 0;
};

// The bar of a process that works through a number of items, the one way every window's process
// moves its bar (FramedWindow::startProgress). The window is redisplayed only when the bar moves,
// so that a process that steps through thousands of lines is not slowed by redisplaying a long
// list at every line.
class Progress {
 public:
  // Sets the bar to 0 for a process of `toDo` items.
  Progress(rt::Window& window, ProgressBar& bar, long long toDo);
  // One more item done.
  void step();
  // The bar at `percent`, for a process that counts its own way.
  void show(long long percent);
  // The bar at 0, counting `toDo` items afresh.
  void start(long long toDo);
  // The bar back to 0, redisplayed.
  void finish();

 private:
  rt::Window& window_;
  ProgressBar& bar_;
  long long toDo_;
  long long done_ = 0;
  long long shown_ = -1;
};

}  // namespace tavo::frame
