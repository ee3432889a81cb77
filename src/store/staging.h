// A table gathered apart from the suite database before it goes in. A process that checks many
// records one by one (the employee import) fills a staging table of its own, which holds no lock
// of the suite database however long the filling lasts (while its user reads a help window, say),
// and then moves the records in at once (Connection::moveIn), holding the database only for that
// moment.
//
// The staging table lives in a scratch SQLite file of its own beside the suite database file (in
// the temporary folder when the database is not a file), with the table's columns and key index,
// written without a journal and without waiting for the disk: should the program stop, the
// scratch file is garbage and the suite database never saw it. The file is removed when the
// object is destroyed, or else by the next staging table of that table. One thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/database.h"

namespace tavo::store {

namespace sqlite {
class SqliteConnection;
}

// Removes the scratch files of `table` that a killed process left (and their journals): those of
// its names that no connection holds, in this process or another. Each new staging table does it.
void removeStaleStagingFiles(const TableDef& table);

class StagingTable {
 public:
  // Makes the scratch file with an empty table like `table`; see `ready`.
  explicit StagingTable(const TableDef& table);
  ~StagingTable();
  StagingTable(const StagingTable&) = delete;
  StagingTable& operator=(const StagingTable&) = delete;

  // False when the scratch file could not be made; lastError says why.
  bool ready() const { return ready_; }
  // Adds a record; kDuplicateKey when one of that key is already in.
  Status insert(const Row& row);
  // Adds the records in order, as many single adds would, several a statement: `statuses[i]`
  // tells what became of `*rows[i]`.
  void insert(const std::vector<const Row*>& rows, std::vector<Status>& statuses);
  // Ends the filling: the file is complete and closed, to be moved in or read.
  Status finish();
  bool finished() const { return finished_; }

  // After `finish`: the records in key order, and how many there are (-1 on a failure).
  std::unique_ptr<Cursor> records();
  long long count();

  // The suite database's connection, having attached the finished file, lets go of this object's
  // hold on it: a write transaction spans every attached file, and could not commit while another
  // connection reads one of them. Its own transaction holds the file from then on.
  void releaseHold();

  const TableDef& table() const { return table_; }
  // The scratch file's native path.
  const std::string& path() const { return path_; }
  std::string lastError() const;

 private:
  sqlite::SqliteConnection& reader();
  bool insertGroup(const std::vector<const Row*>& rows, std::size_t first);

  struct Statements;

  const TableDef& table_;
  std::string path_;
  std::unique_ptr<sqlite::SqliteConnection> connection_;
  std::unique_ptr<Statements> statements_;
  long long appended_ = 0;  // records in, and so the last rowid: the table is only appended to
  std::string error_;
  bool ready_ = false;
  bool finished_ = false;
};

}  // namespace tavo::store
