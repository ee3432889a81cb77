// Stores batches of rows into a staging table on a thread of its own, in the order they are
// handed in, so that the import's thread shows and checks the lines of one batch while the rows
// of the batches before go in. Two batches may be in hand at once: the thread goes on to the
// second as soon as it is done with the first, without waiting for the import's thread to take
// the first one's outcome.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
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
  // Waits for the batches in hand, then ends the thread.
  ~StagingWriter();
  StagingWriter(const StagingWriter&) = delete;
  StagingWriter& operator=(const StagingWriter&) = delete;

  // What became of a batch: of each of its rows, and why the table failed, when one of them
  // could not go in for a reason other than its key.
  struct Outcome {
    std::vector<store::Status> statuses;
    std::string error;
  };

  // Queues the rows to be stored after those already in hand; they must stay as they are until
  // `wait` has returned their outcome. At most two batches may be in hand.
  void start(std::vector<const store::Row*> rows);
  // Waits for the oldest batch in hand: its outcome, valid until the `start` after the next one.
  const Outcome& wait();

 private:
  static constexpr std::size_t kInHand = 2;

  struct Batch {
    std::vector<const store::Row*> rows;
    Outcome outcome;
  };

  void run();

  store::StagingTable& staging_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Batch n is batches_[n % kInHand]. Those from taken_ to started_ are in hand: the ones before
  // stored_ are done, their outcome for `wait`; the others are the writer thread's alone.
  std::array<Batch, kInHand> batches_;
  std::size_t started_ = 0;
  std::size_t stored_ = 0;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavo::processes
