// The SQLite engine's staging table (staging.h). It lives in a scratch SQLite file of its own
// beside the suite database file (in the temporary folder when the database is not a file), with
// the table's columns and key index, written without a journal and without waiting for the disk:
// should the program stop, the scratch file is garbage and the suite database never saw it. The
// file is removed when the object is destroyed, or else by the next staging table of that table.
// One thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/staging.h"

namespace tavo::store {

namespace sqlite {
class SqliteConnection;
}

// Removes the scratch files of `table` that a killed process left (and their journals): those of
// its names that no connection holds, in this process or another. Each new staging table does it.
void removeStaleStagingFiles(const TableDef& table);

class SqliteStagingTable final : public StagingTable {
 public:
  // Makes the scratch file with an empty table like `table`; see `ready`.
  explicit SqliteStagingTable(const TableDef& table, Purpose purpose = {});
  ~SqliteStagingTable() override;

  bool ready() const override { return ready_; }
  // Adds a record; kDuplicateKey when one of that key is already in.
  Status insert(const Row& row);
  // Several records a statement.
  void insert(const std::vector<const Row*>& rows, std::vector<Status>& statuses) override;
  // The file is complete and closed, to be moved in or read.
  Status finish() override;
  bool finished() const { return finished_; }
  // Through the suite database's connection of the calling thread (SqliteConnection::moveIn).
  Status moveIn() override;

  // After `finish`: the records in key order, and how many there are (-1 on a failure).
  std::unique_ptr<Cursor> records();
  long long count();

  // The suite database's connection, having attached the finished file, lets go of this object's
  // hold on it: a write transaction spans every attached file, and could not commit while another
  // connection reads one of them. Its own transaction holds the file from then on.
  void releaseHold();
  // Once its records are in the table and the file detached: removes the file now rather than
  // when the object goes, so that the system never writes out what is left of it in its cache.
  void discard();

  // The scratch file's native path.
  const std::string& path() const { return path_; }
  std::string lastError() const override;

 private:
  sqlite::SqliteConnection& reader();
  bool insertGroup(const std::vector<const Row*>& rows, std::size_t first);

  struct Statements;

  bool emptyFirst_;
  std::string path_;
  std::unique_ptr<sqlite::SqliteConnection> connection_;
  std::unique_ptr<Statements> statements_;
  long long appended_ = 0;  // records in, and so the last rowid: the table is only appended to
  std::string error_;
  bool ready_ = false;
  bool finished_ = false;
};

// Moves the finished staging table's records into its table through `connection`'s interface,
// record by record, in one transaction of its own (or within the one open), the table emptied
// first when `emptyFirst`: all of them, or none when one fails.
Status moveRecordByRecord(Connection& connection, SqliteStagingTable& staging, bool emptyFirst);

}  // namespace tavo::store
