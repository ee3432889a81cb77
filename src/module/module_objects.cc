#include "module/module_objects.h"

#include <atomic>
#include <memory>

#include "module/module_variables.h"
#include "platform/threads.h"

namespace tavo::module {

namespace {

std::atomic<suite::ErrorClass*> errorsInForce{nullptr};
std::atomic<suite::INIClass*> iniInForce{nullptr};

// The module's own objects, made at load and released at unload in the fixed orders.
class ModuleObjects {
 public:
  ModuleObjects() {
    // Load: the module-wide data first, then the objects in this order.
    variables_ = std::make_unique<ModuleVariables>();
    translator_ = std::make_unique<suite::TranslatorClass>();
    fuzzy_ = std::make_unique<suite::FuzzyClass>();
    errors_ = std::make_unique<suite::ErrorClass>("tavo");
    ini_ = std::make_unique<suite::INIClass>("tavo");
    errors_->init(&threadStatus());
    ini_->init("tavo.INI", true);
    iniInForce.store(ini_.get());
    if (errorsInForce.load() == nullptr) errorsInForce.store(errors_.get());
    translator_->init();
    fuzzy_->init();
    fuzzy_->setOption(1, 1);
    fuzzy_->setOption(2, 0);
  }

  ~ModuleObjects() {
    fuzzy_->kill();
    translator_->kill();
    ini_->kill();
    errorsInForce.store(nullptr);
    iniInForce.store(nullptr);
    ini_.reset();
    errors_.reset();
    translator_.reset();
    fuzzy_.reset();
    variables_.reset();
  }

  suite::TranslatorClass& translator() { return *translator_; }
  ModuleVariables& variables() { return *variables_; }

 private:
  std::unique_ptr<ModuleVariables> variables_;
  std::unique_ptr<suite::TranslatorClass> translator_;
  std::unique_ptr<suite::FuzzyClass> fuzzy_;
  std::unique_ptr<suite::ErrorClass> errors_;
  std::unique_ptr<suite::INIClass> ini_;
};

// Made when the library is loaded, destroyed when it is unloaded.
ModuleObjects objects;

}  // namespace

suite::ErrorClass* currentErrors() {
  return errorsInForce.load();
}
suite::INIClass* currentIni() {
  return iniInForce.load();
}
suite::TranslatorClass& translator() {
  return objects.translator();
}
ModuleVariables& moduleVariables() {
  return objects.variables();
}

suite::ErrorStatusClass& threadStatus() {
  static PerThread<suite::ErrorStatusClass> status;
  return status.get();
}

namespace {

std::atomic<int> importFiles{0};

// Holds the thread's import file once made; its end releases it.
struct ThreadImportFile {
  std::unique_ptr<TextFile> file;
  ~ThreadImportFile() {
    if (file) importFiles.fetch_sub(1);
  }
};

}  // namespace

TextFile& threadImportFile() {
  static PerThread<ThreadImportFile> perThread;
  ThreadImportFile& holder = perThread.get();
  if (!holder.file) {
    holder.file = std::make_unique<TextFile>();
    importFiles.fetch_add(1);
  }
  return *holder.file;
}

int liveImportFiles() {
  return importFiles.load();
}

namespace detail {
void setCurrentErrors(suite::ErrorClass* errors) {
  errorsInForce.store(errors);
}
void setCurrentIni(suite::INIClass* ini) {
  iniInForce.store(ini);
}
}  // namespace detail

}  // namespace tavo::module
