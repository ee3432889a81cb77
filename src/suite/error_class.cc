#include "suite/error_class.h"

#include <cstdio>

#include "platform/threads.h"
#include "runtime/transcript.h"

namespace tavo::suite {

ErrorStatusClass& threadErrorStatus() {
  thread_local ErrorStatusClass status;
  return status;
}

ErrorClass::ErrorClass(std::string owner) : owner_(std::move(owner)) {}

void ErrorClass::init(ErrorStatusClass* status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void ErrorClass::setProcedureName(std::string_view name) {
  std::lock_guard lock(mutex_);
  procedures_[currentThreadNumber()] = std::string(name);
  names_.emplace_back(name);
}

std::string ErrorClass::procedureName() const {
  std::lock_guard lock(mutex_);
  auto found = procedures_.find(currentThreadNumber());
  return found == procedures_.end() ? std::string() : found->second;
}

std::vector<std::string> ErrorClass::procedureNames() const {
  std::lock_guard lock(mutex_);
  return names_;
}

void ErrorClass::report(std::string_view file, std::string_view operation,
                        std::string_view detail) {
  std::string procedure = procedureName();
  std::string line = owner_ + " " + (procedure.empty() ? "-" : procedure) + " " +
                     std::string(file) + " " + std::string(operation) + ": " + std::string(detail);
  threadErrorStatus().set(line);
  rt::Transcript::write("error " + line);
  std::string logFile;
  {
    std::lock_guard lock(mutex_);
    logFile = logFile_;
  }
  if (logFile.empty()) return;
  if (std::FILE* log = std::fopen(logFile.c_str(), "a")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

void ErrorClass::setLogFile(std::string nativePath) {
  std::lock_guard lock(mutex_);
  logFile_ = std::move(nativePath);
}

}  // namespace tavo::suite
