// A path the user chose in a file dialog, put into the fixed-width field that holds it. A path
// longer than the field goes in by its short (8.3) form, never cut: a cut path names another file
// or none. One that does not fit even so is refused with a message and the field keeps its value.
#pragma once

#include <optional>
#include <string>

#include "runtime/variable.h"

namespace tavo::frame {

// True when `chosen` (nothing: the dialog was cancelled) went into `field`.
bool takeChosenPath(rt::TextVariable& field, const std::optional<std::string>& chosen,
                    const std::string& procedure);

}  // namespace tavo::frame
