// Where the suite database lies: a file path for the embedded engine (SQLite), or a PostgreSQL
// connection URI ("postgresql://user@host/dbname", "postgresql://user@/dbname?host=/run/pg")
// for a server that several workstations share.
#pragma once

#include <string>
#include <string_view>

namespace tavo::store {

// True for a "postgresql://" or "postgres://" URI.
bool isServerLocation(std::string_view location);

// The location as every message and log line shows it: a URI's password, given in its user part
// or as a "password" parameter, is written "***". A file path is shown as it is.
std::string shownLocation(std::string_view location);

// `text` (an engine's message about `location`) with the location's password, if it has one,
// masked wherever it occurs.
std::string withoutPassword(std::string text, std::string_view location);

}  // namespace tavo::store
