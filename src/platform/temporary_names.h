// The names of the atomic writer's temporary files, alike on every platform: "." + the target's
// name + "." + six letters or digits, beside the target.
#pragma once

#include <string>
#include <string_view>

namespace tavo::detail {

// Six letters or digits that no other writer, in this process or in the one numbered
// `processId`, picks at the same time.
std::string temporarySuffix(unsigned long long processId);

// True when `found`, an entry of the target's folder, has the name of a temporary of the target
// named `name`.
bool isTemporaryName(std::string_view found, std::string_view name);

}  // namespace tavo::detail
