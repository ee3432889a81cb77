/*
 * One mutex and one condition variable guard three counters that only grow: `start` raises
 * started_, `run` raises stored_, `wait` raises taken_. A batch's slot is its number modulo two,
 * so batch 2 takes over the slot of batch 0. Rows go into the table with the lock released, so the
 * import's thread can queue or collect meanwhile.
 */
#include "processes/staging_writer.h"

#include <algorithm>

namespace tavo::processes {

StagingWriter::StagingWriter(store::StagingTable& staging) : staging_(staging) {
  thread_ = std::thread([this] { run(); });
}

StagingWriter::~StagingWriter() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stored_ == started_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void StagingWriter::start(std::vector<const store::Row*> rows) {
  {
    std::lock_guard lock(mutex_);
    batches_[started_ % kInHand].rows = std::move(rows);
    ++started_;
  }
  changed_.notify_all();
}

// Needs a `start` not yet matched by a `wait`: with nothing in hand it blocks.
const StagingWriter::Outcome& StagingWriter::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stored_ > taken_; });
  return batches_[taken_++ % kInHand].outcome;
}

void StagingWriter::run() {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stored_ < started_ || stopping_; });
      // Stopping alone ends nothing: batches still queued are stored first.
      if (stored_ == started_) return;
      batch = &batches_[stored_ % kInHand];
    }
    // Until stored_ moves past it, the batch and the table are this thread's alone.
    Outcome& outcome = batch->outcome;
    staging_.insert(batch->rows, outcome.statuses);
    bool failed = std::find(outcome.statuses.begin(), outcome.statuses.end(),
                            store::Status::kError) != outcome.statuses.end();
    outcome.error = failed ? staging_.lastError() : std::string();
    {
      std::lock_guard lock(mutex_);
      ++stored_;
    }
    changed_.notify_all();
  }
}

}  // namespace tavo::processes
