/*
 * Turns item counts into whole percentages and sends each change to the bar, the suite's shared
 * value and the window; 1 of 3 shows 33, and 7 of 5 is held at 100.
 */
#include "frame/progress.h"

#include <algorithm>

#include "suite/shared_values.h"

namespace tavo::frame {

int progressPercent(long long done, long long total) {
  if (total <= 0) return 0;
  return static_cast<int>(std::clamp<long long>(done * 100 / total, 0, 100));
}

void ProgressBar::set(long long percent) {
  value_ = percent;
  suite::values().gloTreg.set(percent);
}

Progress::Progress(rt::Window& window, ProgressBar& bar, long long toDo)
    : window_(window), bar_(bar), toDo_(toDo) {
  show(0);
}

void Progress::step() {
  ++done_;
  show(progressPercent(done_, toDo_));
}

void Progress::start(long long toDo) {
  toDo_ = toDo;
  done_ = 0;
  show(0);
}

void Progress::finish() {
  done_ = 0;
  // Forgetting the last value makes show(0) redraw even when the bar already stands at 0.
  shown_ = -1;
  show(0);
}

void Progress::show(long long value) {
  if (value == shown_) return;
  shown_ = value;
  bar_.set(value);
  window_.display();
}

}  // namespace tavo::frame
