/*
 * Puts the start-up and shut-down calls of eight libraries into the lifecycle log, as
 * "LIBRARY:INIT ..." and "LIBRARY:KILL". The entries differ in nothing but the name they pass on.
 * They keep no state, so the order in the log is simply the order in which the caller made the
 * calls.
 */
#include "suite/libraries.h"

#include <string>

#include "suite/error_class.h"
#include "suite/ini_class.h"
#include "suite/lifecycle_log.h"

namespace tavo::suite {

namespace {

// Either object may be null and is then written as "null", as in "KOP:INIT errors=null ini=null".
// The pointers are not kept after the call.
void recordInit(const char* library, ErrorClass* errors, INIClass* ini) {
  recordLifecycle(std::string(library) + ":INIT errors=" + (errors ? errors->owner() : "null") +
                  " ini=" + (ini ? ini->owner() : "null"));
}

}  // namespace

void RT55_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("RT55", errors, ini);
}
void FANU0_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("FANU0", errors, ini);
}
void VOKA_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("VOKA", errors, ini);
}
void FANU1_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("FANU1", errors, ini);
}
void GERO_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("GERO", errors, ini);
}
void ZUL55_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("ZUL55", errors, ini);
}
void TUSBE_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("TUSBE", errors, ini);
}
void KOP_INIT(ErrorClass* errors, INIClass* ini) {
  recordInit("KOP", errors, ini);
}

void RT55_KILL() {
  recordLifecycle("RT55:KILL");
}
void FANU0_KILL() {
  recordLifecycle("FANU0:KILL");
}
void VOKA_KILL() {
  recordLifecycle("VOKA:KILL");
}
void FANU1_KILL() {
  recordLifecycle("FANU1:KILL");
}
void GERO_KILL() {
  recordLifecycle("GERO:KILL");
}
void ZUL55_KILL() {
  recordLifecycle("ZUL55:KILL");
}
void TUSBE_KILL() {
  recordLifecycle("TUSBE:KILL");
}
void KOP_KILL() {
  recordLifecycle("KOP:KILL");
}

}  // namespace tavo::suite
