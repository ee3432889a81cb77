#include "processes/employee_reader.h"

#include "platform/fixed_text.h"
#include "store/records.h"

namespace tavo::processes {

namespace {

constexpr std::size_t kBatchLines = 256;
// One being read, one being stored, the rest waiting: enough for either side to run on while
// the other stalls a moment.
constexpr std::size_t kBatches = 6;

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
  thread_ = std::thread([this] { read(); });
}

EmployeeReader::~EmployeeReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void EmployeeReader::read() {
  const auto& layout = store::layoutOf<store::EmpRecord>();
  std::string line;
  store::EmpRecord record;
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
    while (batch->size < kBatchLines && (more = file_.readLine(line))) {
      EmployeeLine& ready = batch->lines[batch->size++];
      ready.bytes.assign(file_.lineBytes());
      progressText(line, ready.progress);
      readEmployeeLine(line, record, ready.emptied);
      layout.toRow(record, ready.row);
    }
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(batch);
      ended_ = !more;
    }
    changed_.notify_all();
  }
}

const EmployeeLine* EmployeeReader::next() {
  if (taking_ && position_ < taking_->size) return &taking_->lines[position_++];
  std::unique_lock lock(mutex_);
  if (taking_) {
    free_.push_back(taking_);
    taking_ = nullptr;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
  if (ready_.empty()) return nullptr;
  taking_ = ready_.front();
  ready_.pop_front();
  position_ = 0;
  return taking_->size > 0 ? &taking_->lines[position_++] : nullptr;
}

}  // namespace tavo::processes
