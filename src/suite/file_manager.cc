/*
 * Routes a file's failed operations to its error handler, or to the thread's error status while it
 * has none, and hands out one shared manager per upper-cased file name.
 */
#include "suite/file_manager.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/fixed_text.h"
#include "suite/lifecycle_log.h"

namespace tavo::suite {

void FileManager::setErrors(ErrorClass* errors) {
  errors_.store(errors);
  recordLifecycle("SetErrors " + name_ + " " + (errors ? errors->owner() : std::string("null")));
}

void FileManager::throwError(std::string_view operation, std::string_view detail) {
  // Loaded once, so a concurrent setErrors can't change the pointer between test and call.
  if (ErrorClass* errors = errors_.load()) {
    errors->report(name_, operation, detail);
  } else {
    threadErrorStatus().set(name_ + " " + std::string(operation) + ": " + std::string(detail));
  }
}

FileManager& fileManager(std::string_view name) {
  static std::mutex mutex;
  // Never deleted, so references stay valid even during static destruction.
  static auto* managers = new std::map<std::string, std::unique_ptr<FileManager>>;
  std::string key = upper(name);
  std::lock_guard lock(mutex);
  auto& slot = (*managers)[key];
  if (!slot) slot = std::make_unique<FileManager>(key);
  return *slot;
}

}  // namespace tavo::suite
