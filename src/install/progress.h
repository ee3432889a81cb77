// The progress bar GLO:TREG of the installation assistants.
#pragma once

#include <algorithm>

namespace tavo::install {

// Items done × 100 / items to do, whole part: 0 when there is nothing to count by, and at most
// 100, a full bar, when the count runs past an estimate.
inline int progressPercent(long long done, long long total) {
  if (total <= 0) return 0;
  return static_cast<int>(std::clamp<long long>(done * 100 / total, 0, 100));
}

}  // namespace tavo::install
