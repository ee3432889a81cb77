// A data file as the suite's code uses it: fetch by key, position and read forward, add, put,
// erase, count, remove the content, and stream mode (one transaction, committed by flush). Works
// on the calling thread's connection; one File object belongs to one thread, and must not be used
// after Database::close.
#pragma once

#include <memory>
#include <string>

#include "store/database.h"
#include "store/record.h"

namespace tavo::store {

template <class R>
class File {
 public:
  File() : connection_(&Database::connection()) {}

  // Fetches the record whose key the record's key fields hold.
  Status fetch(R& record) {
    layoutOf<R>().keyOf(record, key_);
    Status s = connection_->fetch(table(), key_, row_);
    if (s == Status::kOk) layoutOf<R>().fromRow(row_, record);
    return s;
  }
  // Positions at the first record whose key is at or after the record's key fields.
  void set(const R& from) {
    layoutOf<R>().keyOf(from, key_);
    cursor_ = connection_->seek(table(), key_);
  }
  // The next record from the position; false at the end (or when nothing was positioned).
  bool next(R& record) {
    if (!cursor_ || !cursor_->next(row_)) {
      cursor_.reset();
      return false;
    }
    layoutOf<R>().fromRow(row_, record);
    return true;
  }
  Status add(const R& record) {
    layoutOf<R>().toRow(record, row_);
    return connection_->insert(table(), row_);
  }
  Status put(const R& record) {
    layoutOf<R>().toRow(record, row_);
    return connection_->update(table(), row_);
  }
  Status erase(const R& record) {
    layoutOf<R>().keyOf(record, key_);
    return connection_->erase(table(), key_);
  }
  long long records() { return connection_->count(table()); }
  Status removeAll() { return connection_->clear(table()); }

  // Stream mode: every write until flush is one transaction.
  Status stream() { return connection_->begin(); }
  Status flush() { return connection_->commit(); }
  void abandon() { connection_->rollback(); }

  std::string lastError() const { return connection_->lastError(); }
  static const TableDef& table() { return layoutOf<R>().table(); }

 private:
  Connection* connection_;
  std::unique_ptr<Cursor> cursor_;
  Row row_;
  Row key_;
};

}  // namespace tavo::store
