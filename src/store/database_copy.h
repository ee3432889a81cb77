// Moving a suite from one database to another, of either engine: every table copied into an
// empty target in one transaction, and checked by rows and checksum before it commits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/database.h"

namespace tavo::store {

struct TableSum {
  long long rows = 0;
  std::uint64_t checksum = 0;  // of every value of every row, in key order
};

// Reads the whole table in key order. rows is -1 when the engine fails.
TableSum sumOf(Connection& connection, const TableDef& table);

// Copies every table of the suite from `from` into `to`, whose tables must all be empty, in one
// transaction on `to` (and with `from` held still by a transaction of its own while it reads).
// Each table is checked before the commit: the same rows and the same checksum on both sides.
// `copied` hears of each table once it is checked. Empty when the copy committed, otherwise why
// not (one Spanish sentence); `to` is then left as it was.
std::string copySuite(Connection& from, Connection& to,
                      const std::function<void(const TableDef&, const TableSum&)>& copied);

}  // namespace tavo::store
