// The suite's error handler and the per-thread error status it is initialised with. The file
// managers report data-file errors through the handler they were given; the handler writes them
// into the transcript of a scripted run and into its log file.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::suite {

// The status of the last error on one thread.
class ErrorStatusClass {
 public:
  void set(std::string text) { last_ = std::move(text); }
  const std::string& last() const { return last_; }

 private:
  std::string last_;
};

// The calling thread's error status, made when the thread first needs it and gone with it.
ErrorStatusClass& threadErrorStatus();

class ErrorClass {
 public:
  // `owner` tells the handlers apart in the transcript and the log ("tavo", "host").
  explicit ErrorClass(std::string owner);
  void init(ErrorStatusClass* status);

  // The procedure now running on the calling thread; without a name, it ended.
  void setProcedureName(std::string_view name = {});
  std::string procedureName() const;
  // Every name given, in order ("Tavo:InstARH", "" for an end), for the tests.
  std::vector<std::string> procedureNames() const;

  // A data-file error of `file` during `operation`.
  void report(std::string_view file, std::string_view operation, std::string_view detail);

  // A native file that receives every report (appended); empty for none.
  void setLogFile(std::string nativePath);
  const std::string& owner() const { return owner_; }

 private:
  std::string owner_;
  mutable std::mutex mutex_;
  ErrorStatusClass* status_ = nullptr;
  std::map<int, std::string> procedures_;  // by thread number
  std::vector<std::string> names_;
  std::string logFile_;
};

}  // namespace tavo::suite
