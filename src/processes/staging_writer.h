// Stores batches of rows into a staging table on a thread of its own, one batch at a time, so
// that the import's thread shows and checks the lines of one batch while the rows of the batch
// before go in.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/staging.h"

namespace tavo::processes {

class StagingWriter {
 public:
  // The table is the writer's until it is destroyed.
  explicit StagingWriter(store::StagingTable& staging);
  // Waits for the batch in hand, then ends the thread.
  ~StagingWriter();
  StagingWriter(const StagingWriter&) = delete;
  StagingWriter& operator=(const StagingWriter&) = delete;

  // Starts storing the rows, which must stay as they are until `wait` returns; no batch may be
  // in hand.
  void start(std::vector<const store::Row*> rows);
  // Waits for the batch started last: what became of each of its rows.
  const std::vector<store::Status>& wait();
  // After `wait`: why the table failed, when one of the rows could not go in for a reason other
  // than its key.
  const std::string& error() const { return error_; }

 private:
  void run();

  store::StagingTable& staging_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<const store::Row*> rows_;
  std::vector<store::Status> statuses_;
  std::string error_;
  bool inHand_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavo::processes
