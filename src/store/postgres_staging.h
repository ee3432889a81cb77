// The PostgreSQL engine's staging table (staging.h): the records go to the server as they come,
// through COPY, into the table itself, in a transaction of a connection of the staging's own that
// takes the database's write turn only to commit. Until then nobody sees them (readers see the
// table as it was, the emptying included), and the other writers take their turns meanwhile.
// Destroyed before the move, or when the move fails, it leaves the table as it was.
//
// A check-only staging table fills a temporary table of its session named as the table, which
// that session then sees in its place: the table itself is never touched.
#pragma once

#include <memory>
#include <string>

#include "store/postgres_connection.h"
#include "store/staging.h"

namespace tavo::store::postgres {

class PgStagingTable final : public StagingTable {
 public:
  // Connects to the open database and begins the transaction, with the emptying.
  PgStagingTable(const TableDef& table, Purpose purpose);

  bool ready() const override { return ready_; }
  void insert(const std::vector<const Row*>& rows, std::vector<Status>& statuses) override;
  // Check-only, ends the COPY; otherwise the server's verdict on the rows is the move's.
  Status finish() override;
  // Ends the COPY, takes the write turn and commits.
  Status moveIn() override;
  std::string lastError() const override;

 private:
  std::unique_ptr<PgConnection> connection_;
  bool checkOnly_;
  bool ready_ = false;
  bool finished_ = false;
  bool moved_ = false;
  std::string error_;
};

}  // namespace tavo::store::postgres
