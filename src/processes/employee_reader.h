// The employee text file read ahead of the import on threads of their own: one reads and decodes
// the lines, others make each into the employee master's row and list its emptied fields, a batch
// of lines each at a time, so that the import's thread (the window's) only checks and stores rows
// while the next lines are being read. What is read ahead is bounded (a few batches of lines, their
// buffers reused), so memory stays flat whatever the size of the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_file.h"
#include "processes/employee_line.h"
#include "store/records.h"
#include "store/schema.h"

namespace tavo::processes {

// One line of the employee text file, ready to be stored.
struct EmployeeLine {
  std::string bytes;     // the line as it stands in the file, its line end included
  std::string text;      // decoded
  std::string progress;  // "Convirtiendo " EMS:EMPLEADO EMS:APELLIDO, for GLO:DESPROC
  store::Row row;        // the employee master's row
  std::vector<EmptiedField> emptied;
};

class EmployeeReader {
 public:
  // Starts reading `file`, open and at its first line; the file is the reader's until the reader
  // is destroyed.
  explicit EmployeeReader(TextFile& file);
  // Stops the reading and waits for its threads.
  ~EmployeeReader();
  EmployeeReader(const EmployeeReader&) = delete;
  EmployeeReader& operator=(const EmployeeReader&) = delete;

  // The next lines in file order; none at the end of the file. Valid until the call after the
  // next one: the lines of one batch may be used while the next batch is taken.
  std::span<const EmployeeLine> next();

 private:
  struct Batch {
    std::vector<EmployeeLine> lines;
    std::size_t size = 0;
    bool converted = false;
  };

  void read();
  void convert();
  static void convert(Batch& batch, store::EmpRecord& record);

  TextFile& file_;
  std::vector<std::unique_ptr<Batch>> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch*> free_;    // to be read into
  std::deque<Batch*> decoded_;  // read, to be converted, by any converter
  std::deque<Batch*> inOrder_;  // read, in file order: `next` waits for the first to be converted
  bool readEnded_ = false;      // the last line is in `inOrder_`
  bool stopping_ = false;
  Batch* taking_ = nullptr;     // the batch `next` handed out last
  Batch* previous_ = nullptr;   // and the one before
  store::EmpRecord ownRecord_;  // for the batches `next` converts itself
  std::thread reading_;
  std::vector<std::thread> converting_;
};

}  // namespace tavo::processes
