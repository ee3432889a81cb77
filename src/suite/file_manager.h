// The suite's data-file managers, one per data file and known by the file's name ("ARH"). Each
// reports the errors of its file through the error handler it was given; without one, errors are
// only kept in the calling thread's error status.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "store/file.h"
#include "suite/error_class.h"

namespace tavo::suite {

class FileManager {
 public:
  explicit FileManager(std::string name) : name_(std::move(name)) {}
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  void setErrors(ErrorClass* errors);
  ErrorClass* errors() const { return errors_.load(); }
  const std::string& name() const { return name_; }

  // Reports a failed operation on the file.
  void throwError(std::string_view operation, std::string_view detail);

 private:
  std::string name_;
  std::atomic<ErrorClass*> errors_{nullptr};
};

// The manager of the data file `name` (upper case), made on first use; it lives as long as the
// process. Thread-safe.
FileManager& fileManager(std::string_view name);

// A data file used through its manager: like store::File, but a failed insert, put or fetch is
// reported through the manager, as the suite's file access objects do.
template <class R>
class Access {
 public:
  Access() : manager_(fileManager(store::File<R>::table().prefix)) {}

  bool insert(const R& record) { return check(file_.add(record), "Insert"); }
  bool update(const R& record) { return check(file_.put(record), "Update"); }
  // Fetches by key; reports a missing record too.
  bool fetch(R& record) { return check(file_.fetch(record), "Fetch"); }
  // Fetches by key without reporting a missing record.
  bool tryFetch(R& record) { return file_.fetch(record) == store::Status::kOk; }
  // Stream mode: every write on the thread's connection, to this file or any other, until the
  // flush is one transaction. A failure is reported; a failed flush stores none of it.
  bool stream() { return check(file_.stream(), "Stream"); }
  bool flush() { return check(file_.flush(), "Flush"); }
  store::File<R>& file() { return file_; }

 private:
  bool check(store::Status status, std::string_view operation) {
    if (status == store::Status::kOk) return true;
    std::string detail = status == store::Status::kDuplicateKey ? "registro repetido"
                         : status == store::Status::kNotFound   ? "registro no encontrado"
                                                                : file_.lastError();
    manager_.throwError(operation, detail);
    return false;
  }

  FileManager& manager_;
  store::File<R> file_;
};

}  // namespace tavo::suite
