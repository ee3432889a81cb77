// A table gathered apart from the suite database's before it goes in. A process that checks many
// records one by one (the employee import) fills a staging table, which leaves the database's
// write turn to the other writers however long the filling lasts (while its user reads a help
// window, say), and then moves the records in at once, holding the turn only for that moment.
//
// Each engine stages its own way: a scratch SQLite file beside the database (sqlite_staging.h), or
// the records sent to the server as they come, in a transaction of the staging's own connection
// that takes the write turn only to commit (postgres_staging.h). One thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/database.h"

namespace tavo::store {

class StagingTable {
 public:
  // What the records are for: to be moved into the table, emptied first when `emptyFirst`; or,
  // with `checkOnly`, only to be checked, the table never touched.
  struct Purpose {
    bool emptyFirst = false;
    bool checkOnly = false;
  };

  // A staging table of `table` for the open database's engine; see ready().
  static std::unique_ptr<StagingTable> make(const TableDef& table, Purpose purpose);

  virtual ~StagingTable() = default;
  StagingTable(const StagingTable&) = delete;
  StagingTable& operator=(const StagingTable&) = delete;

  // False when the staging table could not be made; lastError says why.
  virtual bool ready() const = 0;
  // Adds the records in order, as many single adds would: `statuses[i]` tells what became of
  // `*rows[i]` (kDuplicateKey for a key added before; with `emptyFirst` unset a key the table
  // holds is the caller's to check).
  virtual void insert(const std::vector<const Row*>& rows, std::vector<Status>& statuses) = 0;
  // Ends the filling.
  virtual Status finish() = 0;
  // After finish, unless `checkOnly`: moves the records into the table, with the emptying, in
  // one transaction: all of them, or none when one fails (a key the table holds, the connection
  // lost). Once.
  virtual Status moveIn() = 0;
  virtual std::string lastError() const = 0;

  const TableDef& table() const { return table_; }

 protected:
  explicit StagingTable(const TableDef& table) : table_(table) {}

 private:
  const TableDef& table_;
};

}  // namespace tavo::store
