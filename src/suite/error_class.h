// The suite's error handler and the per-thread error status it is initialised with. The file
// managers report data-file errors through the handler they were given; the handler writes each
// of them into the transcript of a scripted run and into its log file, counts them, and, when
// it shows errors to the user, shows a message box for each: one for a whole step that writes
// many records (DataFileStep), else one for each error.
#pragma once

#include <atomic>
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

  // A data-file error of `file` during `operation` ("Insert", "Update", ...).
  void report(std::string_view file, std::string_view operation, std::string_view detail);
  // An error the window has told the user about in its own message: written and counted like
  // any other, never shown a second time.
  void reportTold(std::string_view file, std::string_view operation, std::string_view detail);
  // The errors reported so far.
  long long reported() const { return reported_.load(); }
  // Whether errors are shown to the user as message boxes (the desktop), besides being written.
  void showToUser(bool shown) { shown_.store(shown); }

  // A native file that receives every report (appended); empty for none.
  void setLogFile(std::string nativePath);
  const std::string& owner() const { return owner_; }

 private:
  friend class DataFileStep;
  // Writes the error into the transcript and the log, and counts it; the procedure it came from.
  std::string record(std::string_view file, std::string_view operation, std::string_view detail);
  // The message box for `count` errors of a step (or of none), the first of them described.
  void show(const std::string& procedure, const std::string& firstError, long long count,
            const std::string& notStored);
  std::string logFile() const;

  std::string owner_;
  std::atomic<long long> reported_{0};
  std::atomic<bool> shown_{false};
  mutable std::mutex mutex_;
  ErrorStatusClass* status_ = nullptr;
  std::map<int, std::string> procedures_;  // by thread number
  std::vector<std::string> names_;
  std::string logFile_;
};

// A step that writes many records on the calling thread (a calendar's periods, the registry's
// locations). The errors reported on the thread while it lasts are written as they come, and
// shown to the user once, when the step ends, with what the step did not store.
class DataFileStep {
 public:
  // `records`: what the step writes, in the plural ("periodos de los calendarios").
  explicit DataFileStep(std::string records);
  ~DataFileStep();
  DataFileStep(const DataFileStep&) = delete;
  DataFileStep& operator=(const DataFileStep&) = delete;

  // The step's writes were undone: none of its records was stored.
  void nothingStored() { nothingStored_ = true; }
  long long errors() const { return count_; }

 private:
  friend class ErrorClass;
  void note(ErrorClass& handler, const std::string& procedure, const std::string& error);

  std::string records_;
  DataFileStep* outer_;
  ErrorClass* handler_ = nullptr;
  std::string procedure_;
  std::string firstError_;
  long long count_ = 0;
  bool nothingStored_ = false;
};

}  // namespace tavo::suite
