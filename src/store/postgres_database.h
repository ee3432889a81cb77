// Opening a suite database on a PostgreSQL server: checking it is the suite's, and creating the
// schema in a database that holds no tables.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "store/database.h"
#include "store/postgres_connection.h"

namespace tavo::store::postgres {

struct Checked {
  Database::OpenResult result = Database::OpenResult::kCannotOpen;
  std::string error;                         // empty when opened or created
  std::unique_ptr<PgConnection> connection;  // the connection that checked it
};

// Connects and checks the database. One without tables gets the schema, the marker and then the
// seed, all in one transaction, when `create` is set; two programs that find it empty at once
// take turns, and the second finds it made.
Checked check(const std::string& location, const std::function<void(Connection&)>& seed,
              bool create);

}  // namespace tavo::store::postgres
