#include "processes/employee_reader.h"

#include "platform/fixed_text.h"
#include "store/records.h"

namespace tavo::processes {

namespace {

constexpr std::size_t kBatchLines = 256;
// Converting a line costs about as much as storing it: two converters keep ahead of the storing.
constexpr std::size_t kConverters = 2;
// One being read, one being converted by each converter, one being stored, the rest waiting:
// enough for each to run on while another stalls a moment.
constexpr std::size_t kBatches = 10;

// At most 51 characters: GLO:DESPROC's 70 need no cutting.
void progressText(std::string_view line, std::string& text) {
  text.assign("Convirtiendo ");
  text.append(rtrim(columns(line, 0, 12)));
  text.append(" ");
  text.append(rtrim(columns(line, 12, 25)));
}

}  // namespace

EmployeeReader::EmployeeReader(TextFile& file) : file_(file) {
  for (std::size_t i = 0; i < kBatches; ++i) {
    batches_.push_back(std::make_unique<Batch>());
    batches_.back()->lines.resize(kBatchLines);
    free_.push_back(batches_.back().get());
  }
  reading_ = std::thread([this] { read(); });
  for (std::size_t i = 0; i < kConverters; ++i) converting_.emplace_back([this] { convert(); });
}

EmployeeReader::~EmployeeReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  reading_.join();
  for (auto& converter : converting_) converter.join();
}

void EmployeeReader::read() {
  for (bool more = true; more;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
      if (stopping_) return;
      batch = free_.back();
      free_.pop_back();
    }
    batch->size = 0;
    batch->converted = false;
    while (batch->size < kBatchLines) {
      EmployeeLine& line = batch->lines[batch->size];
      if (!(more = file_.readLine(line.text))) break;
      line.bytes.assign(file_.lineBytes());
      ++batch->size;
    }
    {
      std::lock_guard lock(mutex_);
      decoded_.push_back(batch);
      inOrder_.push_back(batch);
      readEnded_ = !more;
    }
    changed_.notify_all();
  }
}

void EmployeeReader::convert(Batch& batch, store::EmpRecord& record) {
  const auto& layout = store::layoutOf<store::EmpRecord>();
  for (std::size_t i = 0; i < batch.size; ++i) {
    EmployeeLine& line = batch.lines[i];
    progressText(line.text, line.progress);
    readEmployeeLine(line.text, record, line.emptied);
    layout.toRow(record, line.row);
  }
}

void EmployeeReader::convert() {
  store::EmpRecord record;
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !decoded_.empty() || readEnded_; });
      if (stopping_ || decoded_.empty()) return;
      batch = decoded_.front();
      decoded_.pop_front();
    }
    convert(*batch, record);
    {
      std::lock_guard lock(mutex_);
      batch->converted = true;
    }
    changed_.notify_all();
  }
}

std::span<const EmployeeLine> EmployeeReader::next() {
  std::unique_lock lock(mutex_);
  if (previous_) {
    free_.push_back(previous_);
    changed_.notify_all();
  }
  previous_ = taking_;
  taking_ = nullptr;
  // The next batch in file order; when no converter has taken it yet, this thread converts it
  // rather than wait for one to get round to it.
  changed_.wait(lock, [this] {
    return inOrder_.empty() ? readEnded_
                            : inOrder_.front()->converted ||
                                  (!decoded_.empty() && decoded_.front() == inOrder_.front());
  });
  if (inOrder_.empty()) return {};
  taking_ = inOrder_.front();
  inOrder_.pop_front();
  if (!taking_->converted) {
    decoded_.pop_front();
    lock.unlock();
    convert(*taking_, ownRecord_);
  }
  return {taking_->lines.data(), taking_->size};
}

}  // namespace tavo::processes
