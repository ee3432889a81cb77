// TAVO:INIT and TAVO:KILL: the module binds the suite's file managers to the error handler in
// force and starts the libraries it calls, in their fixed order; and shuts them down in the same
// order. Each runs once, whatever the host does.
#include <atomic>

#include "module/data_file_order.h"
#include "module/exports.h"
#include "module/module_objects.h"
#include "suite/file_manager.h"
#include "suite/libraries.h"

namespace {

// Never cleared: a second INIT, or an INIT after KILL, does nothing.
std::atomic<bool> initialised{false};
std::atomic<bool> killed{false};

}  // namespace

extern "C" void TAVO_INIT(void* errorsArgument, void* iniArgument) {
  using namespace tavo;
  if (initialised.exchange(true)) return;
  auto* errors = static_cast<suite::ErrorClass*>(errorsArgument);
  auto* ini = static_cast<suite::INIClass*>(iniArgument);
  if (errors) module::detail::setCurrentErrors(errors);
  if (ini) module::detail::setCurrentIni(ini);
  suite::ErrorClass* inForce = module::currentErrors();
  for (const auto& name : module::dataFileOrder()) suite::fileManager(name).setErrors(inForce);
  // The libraries get the arguments as they came, nulls included.
  suite::RT55_INIT(errors, ini);
  suite::FANU0_INIT(errors, ini);
  suite::VOKA_INIT(errors, ini);
  suite::FANU1_INIT(errors, ini);
  suite::GERO_INIT(errors, ini);
  suite::ZUL55_INIT(errors, ini);
  suite::TUSBE_INIT(errors, ini);
  suite::KOP_INIT(errors, ini);
}

// The same order as the initialisation, not the reverse.
extern "C" void TAVO_KILL(void) {
  using namespace tavo;
  if (killed.exchange(true)) return;
  suite::RT55_KILL();
  suite::FANU0_KILL();
  suite::VOKA_KILL();
  suite::FANU1_KILL();
  suite::GERO_KILL();
  suite::ZUL55_KILL();
  suite::TUSBE_KILL();
  suite::KOP_KILL();
}
