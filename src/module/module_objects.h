// The module's shared objects and the references to the objects in force.
//
// At load the module makes its own error handler, its INI manager (on "tavo.INI"), a translator
// and a text matcher; TAVO:INIT may put the host's error handler and INI manager in their place.
// The references are read by every window on every thread, so they are atomic; the objects
// themselves live from load to unload.
#pragma once

#include "platform/text_file.h"
#include "suite/error_class.h"
#include "suite/ini_class.h"
#include "suite/window_helpers.h"

namespace tavo::module {

// The error handler in force: the module's own after load, the host's after TAVO:INIT gave one.
suite::ErrorClass* currentErrors();
// The INI manager in force, likewise.
suite::INIClass* currentIni();
// The module's translator, registered by every window at opening.
suite::TranslatorClass& translator();

// The calling thread's error-status object, made when the thread first needs it.
suite::ErrorStatusClass& threadStatus();

// The employee text file of the import, one per thread: made the first time the import runs on
// the thread and released when the thread ends, only on threads that made it.
TextFile& threadImportFile();
// How many such files exist now, on all threads.
int liveImportFiles();

namespace detail {
void setCurrentErrors(suite::ErrorClass* errors);
void setCurrentIni(suite::INIClass* ini);
}  // namespace detail

}  // namespace tavo::module
