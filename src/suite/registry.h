// The running suite's copy of the registry of installed files. LEERARH reloads it from ARH, so
// that the suite finds each data file where the registry now says it is.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace tavo::suite {

// Also tells the other workstations on the same server database, whose hosts then reload theirs.
void LEERARH();
// Reloads the registry because another workstation announced a change: "leerarh N notified".
void reloadAnnouncedRegistry();
// From now until the database closes, every change another workstation announces is reloaded.
void listenForRegistryChanges();
// The registry as the last LEERARH loaded it, and how many times it was loaded.
std::vector<store::ArhRecord> loadedRegistry();
int registryLoads();

}  // namespace tavo::suite
