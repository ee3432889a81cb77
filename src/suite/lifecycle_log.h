// What the suite's libraries were asked to do at start-up and shut-down, in order: every
// SetErrors of a file manager and every library's INIT and KILL entry. The host and the tests read
// it to see that the module initialises and shuts the suite down in the fixed order.
#pragma once

#include <string>
#include <vector>

namespace tavo::suite {

void recordLifecycle(std::string event);
std::vector<std::string> lifecycleEvents();
void clearLifecycleEvents();

}  // namespace tavo::suite
