// The module's variables: which of them the whole module shares, and which each window keeps for
// itself.
//
// Several windows of the module are open at once, each on a thread of its own, so a value that
// one window shows, edits or writes (to a settings key, a batch file or the database) is that
// window's own, from its opening to its closing: no window reads what another window's Update
// left. Every window sets these at its opening (from its settings keys or to a fixed value)
// before anything reads them, so nothing was ever handed through them from one window to another:
//
//   GLO:MODELOTPWI, GLO:PATHCIA, GLO:PATHSYF, GLO:PATHEMP  each installation assistant's own: the
//                                   same names hold a different key in each
//   GLO:PATHCLARION, GLO:TIPOAPL    the application installation assistant's own
//   GLO:TIPOARH                     the file installation assistant's own
//   GLO:PTHFILES                    the data-file tools' own ("Ofiles"); the INI editor's own (its
//                                   file, stored in no key), which its form shows
//   GLO:CLASE_M                     the data-file tools' own
//   GLO:ARHIMP                      the import's own
//   GLO:DESPROC                     the import's and the counters update's own, empty when the
//                                   window opens
//
// One value is handed on and stays shared, one for the whole module:
//
//   GLO:PTHTAO   the folder the data-file tools take their input files from; the tree empties it
//                before it starts them, and a host or a script may give it. The tools take it
//                when their procedure is called and keep what they took.
//
// The suite's values (company, folders, ZUL:PROCESO, the progress GLO:TREG ...) are the host's and
// stay shared (suite/shared_values.h); a window's progress bar is its own, and every process also
// puts its progress in GLO:TREG. The INI editor's lines GLO:QTX and their buffer QTX:LINE are each
// editor's own, shared only with the form it runs on its thread.
#pragma once

#include "runtime/variable.h"

namespace tavo::module {

struct ModuleVariables {
  ModuleVariables();
  ~ModuleVariables();
  ModuleVariables(const ModuleVariables&) = delete;
  ModuleVariables& operator=(const ModuleVariables&) = delete;

  rt::SharedTextVariable pthTao{60};  // GLO:PTHTAO
};

// The module's variables; they exist from load to unload, each reachable by its suite name.
ModuleVariables& moduleVariables();

}  // namespace tavo::module
