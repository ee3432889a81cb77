/*
 * Turns counted steps into a whole percentage in the shared GLO:TREG value.
 */
#include "filetools/progress.h"

#include <algorithm>

#include "suite/shared_values.h"

namespace tavo::filetools {

Progress::Progress(rt::Window& window, long long toDo) : window_(window), toDo_(toDo) {
  show(0);
}

void Progress::step() {
  ++done_;
  // With 3 items to do, the steps give 33, 66 and 100.
  show(toDo_ > 0 ? std::min(done_ * 100 / toDo_, 100LL) : 0);
}

void Progress::finish() {
  done_ = 0;
  // Forgets the shown value, so that the 0 is redisplayed even when the bar already stands there.
  shown_ = -1;
  show(0);
}

void Progress::show(long long value) {
  if (value == shown_) return;
  shown_ = value;
  suite::values().gloTreg.set(value);
  window_.display();
}

}  // namespace tavo::filetools
