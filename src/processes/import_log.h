// The log an import leaves beside its text file: one line for each field it left empty and for
// each line the data file refused, so that the user can mend the text file.
//
// The log is begun by its first entry and written to a temporary file beside its place as it
// grows, so that its memory stays small whatever the number of entries; only `commit` puts it in
// place (replacing an older log whole), and a log abandoned, or destroyed uncommitted, leaves
// nothing behind. Written in the suite's code page, lines ended CR LF. One thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "processes/employee_line.h"

namespace tavo::processes {

class ImportLog {
 public:
  // `suitePath`: where the log goes; `source`: the text file it speaks of.
  ImportLog(std::string suitePath, std::string source);

  // Line `line` (from 1) had `field` left empty.
  void emptied(long long line, const EmptiedField& field);
  // Line `line` was not imported: the data file refused the record whose code is `code`.
  void refused(long long line, std::string_view field, std::string_view code,
               std::string_view reason);

  long long emptiedCount() const { return emptied_; }
  long long refusedCount() const { return refused_; }
  bool empty() const { return emptied_ == 0 && refused_ == 0; }

  // Ends the log with `summary` and puts it in place; false when it could not be written.
  bool commit(std::string_view summary);
  void abandon();
  const std::string& path() const { return path_; }

 private:
  void write(std::string_view line);
  void flushPending();

  std::string path_;
  std::string source_;
  AtomicFileWriter writer_;
  std::string pending_;  // encoded lines not yet written
  bool begun_ = false;
  bool failed_ = false;
  long long emptied_ = 0;
  long long refused_ = 0;
};

}  // namespace tavo::processes
