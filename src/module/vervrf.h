// O_VERVRF seen from the module's own code: whether a registered data file is declared with the
// "CLARION" driver.
#pragma once

#include <string_view>

namespace tavo::module {

// `name` in upper case without trailing blanks; only its first 6 characters are looked up. False
// for a file the registered-file table does not hold, and when the table cannot be read. Callable
// from any window's thread.
bool usesClarionDriver(std::string_view name);

}  // namespace tavo::module
