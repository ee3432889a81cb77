#include "processes/staging_writer.h"

#include <algorithm>

namespace tavo::processes {

StagingWriter::StagingWriter(store::StagingTable& staging) : staging_(staging) {
  thread_ = std::thread([this] { run(); });
}

StagingWriter::~StagingWriter() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !inHand_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void StagingWriter::start(std::vector<const store::Row*> rows) {
  {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
    inHand_ = true;
  }
  changed_.notify_all();
}

const std::vector<store::Status>& StagingWriter::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !inHand_; });
  return statuses_;
}

void StagingWriter::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return inHand_ || stopping_; });
      if (!inHand_) return;
    }
    // Between start and wait the rows, the statuses and the table are this thread's alone.
    staging_.insert(rows_, statuses_);
    bool failed =
        std::find(statuses_.begin(), statuses_.end(), store::Status::kError) != statuses_.end();
    error_ = failed ? staging_.lastError() : std::string();
    {
      std::lock_guard lock(mutex_);
      inHand_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace tavo::processes
