// The running suite's copy of the registry of installed files. LEERARH reloads it from ARH, so
// that the suite finds each data file where the registry now says it is.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace tavo::suite {

void LEERARH();
// The registry as the last LEERARH loaded it, and how many times it was loaded.
std::vector<store::ArhRecord> loadedRegistry();
int registryLoads();

}  // namespace tavo::suite
