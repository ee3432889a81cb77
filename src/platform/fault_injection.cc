/*
 * Numbers the file operations reported to it, logs each one and tells the caller which should
 * fail. The first call to injected reads the plan from the environment and keeps it for the life
 * of the process; later calls share one counter and one log under a mutex. Without
 * TAVO_FAULT_HOOKS the same functions are stubs that let everything through.
 */
#include "platform/fault_injection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tavo::faults {

#ifdef TAVO_FAULT_HOOKS

namespace {

// Stays inactive unless the text parses and the log opens.
struct Plan {
  bool active = false;
  long failAt = 0;      // 0: only count
  bool onward = false;  // every operation from failAt on fails
  int error = 0;
  std::FILE* log = nullptr;
};

const char* operationName(FileOperation operation) {
  switch (operation) {
    case FileOperation::kCreate:
      return "create";
    case FileOperation::kWrite:
      return "write";
    case FileOperation::kSync:
      return "sync";
    case FileOperation::kTruncate:
      return "truncate";
    case FileOperation::kRename:
      return "rename";
  }
  return "?";
}

const char* errorName(int error) {
  return error == ENOSPC ? "ENOSPC" : "EIO";
}

// "count:LOG" or "fail:N:ERROR:LOG" ("N+" for N onward); anything else plans nothing.
Plan readPlan(std::string_view text) {
  Plan plan;
  std::string_view log;
  if (text.substr(0, 6) == "count:") {
    log = text.substr(6);
  } else if (text.substr(0, 5) == "fail:") {
    std::string_view rest = text.substr(5);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) return plan;
    std::string_view number = rest.substr(0, colon);
    plan.onward = !number.empty() && number.back() == '+';
    if (plan.onward) number.remove_suffix(1);
    // strtol needs a terminated string, hence the copy. Text without a number yields 0, which is
    // refused below.
    plan.failAt = std::strtol(std::string(number).c_str(), nullptr, 10);
    rest.remove_prefix(colon + 1);
    if (rest.substr(0, 4) == "EIO:") {
      plan.error = EIO;
      log = rest.substr(4);
    } else if (rest.substr(0, 7) == "ENOSPC:") {
      plan.error = ENOSPC;
      log = rest.substr(7);
    }
    if (plan.failAt <= 0 || plan.error == 0) return plan;
  } else {
    return plan;
  }
  if (log.empty()) return plan;
  // Appending keeps the lines of earlier runs and of other processes given the same log.
  plan.log = std::fopen(std::string(log).c_str(), "a");
  plan.active = plan.log != nullptr;
  return plan;
}

}  // namespace

bool available() {
  return true;
}

int injected(FileOperation operation, std::string_view path) {
  static const Plan plan = [] {
    const char* text = std::getenv("TAVO_FAULTS");
    return text != nullptr ? readPlan(text) : Plan{};
  }();
  if (!plan.active) return 0;
  static std::mutex mutex;
  static long count = 0;
  // Held until the line is written, so numbers appear in the log in order and two threads never
  // share one.
  std::lock_guard lock(mutex);
  ++count;
  // With "fail:3+:EIO:LOG", operations 1 and 2 pass and every one from 3 on fails; without the
  // plus only 3 does.
  bool fails = plan.failAt > 0 && (plan.onward ? count >= plan.failAt : count == plan.failAt);
  std::fprintf(plan.log, "%ld %s %.*s%s%s\n", count, operationName(operation),
               static_cast<int>(path.size()), path.data(), fails ? " failed " : "",
               fails ? errorName(plan.error) : "");
  // Flushed each time so that the log is complete even if the process ends abruptly.
  std::fflush(plan.log);
  return fails ? plan.error : 0;
}

#else

bool available() {
  return false;
}

int injected(FileOperation, std::string_view) {
  return 0;
}

#endif

}  // namespace tavo::faults
