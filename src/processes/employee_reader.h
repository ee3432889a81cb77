// The employee text file read ahead of the import on a thread of its own: each line decoded,
// made into the employee master's row and its emptied fields listed, so that the import's thread
// (the window's) only checks and stores rows while the next lines are being read. What is read
// ahead is bounded (a few batches of lines, their buffers reused), so memory stays flat whatever
// the size of the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_file.h"
#include "processes/employee_line.h"
#include "store/schema.h"

namespace tavo::processes {

// One line of the employee text file, ready to be stored.
struct EmployeeLine {
  std::string bytes;     // the line as it stands in the file, its line end included
  std::string progress;  // "Convirtiendo " EMS:EMPLEADO EMS:APELLIDO, for GLO:DESPROC
  store::Row row;        // the employee master's row
  std::vector<EmptiedField> emptied;
};

class EmployeeReader {
 public:
  // Starts reading `file`, open and at its first line, on a thread of its own; the file is the
  // reader's until the reader is destroyed.
  explicit EmployeeReader(TextFile& file);
  // Stops the reading and waits for its thread.
  ~EmployeeReader();
  EmployeeReader(const EmployeeReader&) = delete;
  EmployeeReader& operator=(const EmployeeReader&) = delete;

  // The next line in file order; null at the end of the file. Valid until the next call.
  const EmployeeLine* next();

 private:
  struct Batch {
    std::vector<EmployeeLine> lines;
    std::size_t size = 0;
  };

  void read();

  TextFile& file_;
  std::vector<std::unique_ptr<Batch>> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch*> free_;  // to be filled
  std::deque<Batch*> ready_;  // filled, in file order
  bool ended_ = false;        // the last line is in `ready_`
  bool stopping_ = false;
  Batch* taking_ = nullptr;  // the batch `next` takes lines from
  std::size_t position_ = 0;
  std::thread thread_;
};

}  // namespace tavo::processes
