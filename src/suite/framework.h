// The framework library's operations: access rights, control security, help, the security
// definition window and the calendar picker. Access and security come from the suite database's
// tables (zac, zsp, zsc): nothing is allowed that the tables do not grant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/date.h"

namespace tavo::suite {

// True when `user` may run `procedure` of `application`.
bool O_VERIFI(std::string_view procedure, std::string_view application, std::string_view user);
// The procedure's security switch: "1" turns control security on; "" when none is defined.
std::string LEERSPR(std::string_view procedure, std::string_view application);
// Two characters for one control and group: the security mode and the kind; blanks when none.
std::string LEERSCC(std::string_view group, std::string_view control, std::string_view procedure,
                    std::string_view application);
// The security definition window for the procedure in ZUL:PROCESO at the call, whatever other
// windows put there while it is open, and the given controls; returns when it is closed. `fields`
// are the (field, file) pairs of the window; none so far.
void ZUL045(const std::vector<std::string>& controls,
            const std::vector<std::pair<std::string, std::string>>& fields);
// Shows the help of `topic` from the help folder (GLO:PATHAYUDA); returns when it is closed.
void O_TRAERTF(std::string_view topic, std::string_view procedure, std::string_view module,
               std::string_view application);
// The help window of `topic`, titled with `caption`: the help search opens its topics so.
void showHelpTopic(std::string_view topic, std::string_view caption);
// A calendar for picking a date; the date picked, or `date` itself when the user cancels.
Date O_CALENDAR(Date date);

}  // namespace tavo::suite
