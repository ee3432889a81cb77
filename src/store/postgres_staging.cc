/*
 * Loads rows through a transaction on a connection of its own, into the table or into a temporary
 * one for a check. The constructor prepares the target, insert feeds it, finish closes it to
 * further rows, and moveIn commits. The flags enforce that order, and a call out of turn gets an
 * error status.
 */
#include "store/postgres_staging.h"

#include "store/sqlite_statements.h"

namespace tavo::store::postgres {

PgStagingTable::PgStagingTable(const TableDef& table, Purpose purpose)
    : StagingTable(table),
      connection_(PgConnection::open(Database::path())),
      checkOnly_(purpose.checkOnly) {
  if (!connection_->connected() || connection_->beginWithoutWriteTurn() != Status::kOk) return;
  Status status = Status::kOk;
  if (checkOnly_) {
    // LIKE reads the table itself: the temporary one does not exist yet.
    const std::string name = sqlite::quoted(table.name);
    status = connection_->execute("CREATE TEMPORARY TABLE " + name + " (LIKE " + name +
                                  " INCLUDING ALL) ON COMMIT DROP");
  } else if (purpose.emptyFirst) {
    status = connection_->clear(table);
  }
  if (status != Status::kOk) return;
  connection_->fillByCopy(table);
  ready_ = true;
}

void PgStagingTable::insert(const std::vector<const Row*>& rows, std::vector<Status>& statuses) {
  // Starting from kError gives each row a status even when nothing is sent.
  statuses.assign(rows.size(), Status::kError);
  if (!ready_ || finished_) return;
  for (std::size_t i = 0; i < rows.size(); ++i)
    statuses[i] = connection_->insert(table(), *rows[i]);
}

Status PgStagingTable::finish() {
  if (!ready_) return Status::kError;
  finished_ = true;
  return checkOnly_ ? connection_->endAdds() : Status::kOk;
}

Status PgStagingTable::moveIn() {
  if (!finished_ || checkOnly_ || moved_) {
    error_ = "el archivo de trabajo no se puede pasar a la tabla";
    return Status::kError;
  }
  // Set before the attempt, so a failed move cannot be tried again.
  moved_ = true;
  Status status = connection_->takeWriteTurn();
  if (status == Status::kOk) return connection_->commit();
  // Copied first so that the rollback cannot replace the reason.
  std::string error = connection_->lastError();
  connection_->rollback();
  error_ = error;
  return status;
}

std::string PgStagingTable::lastError() const {
  return error_.empty() ? connection_->lastError() : error_;
}

}  // namespace tavo::store::postgres
