// Starting window procedures on threads of their own, as the suite's START does, and the table of
// the suite's own procedures a host can start by name.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::suite {

// Starts `body` on a new thread with at least `stackSize` bytes of stack; the transcript says
// "start N NAME" before the new thread runs. The thread's number, 0 when it could not start.
int startProcedure(const std::string& name, std::function<void()> body, std::size_t stackSize);

// A procedure of the suite's libraries by its name ("TUSBE:BRWARH", ignoring case): a window
// procedure taking at most one text argument.
std::optional<std::function<void(const std::string&)>> suiteProcedure(std::string_view name);

}  // namespace tavo::suite
