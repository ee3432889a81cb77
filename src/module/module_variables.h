// The module's variables shared by several windows, one instance for the whole module, each
// reachable by its suite name while the module is loaded (so that a host or a script can give
// one, as the tree empties GLO:PTHTAO before the data-file tools). Each locks itself.
#pragma once

#include "runtime/variable.h"

namespace tavo::module {

struct ModuleVariables {
  ModuleVariables();
  ~ModuleVariables();
  ModuleVariables(const ModuleVariables&) = delete;
  ModuleVariables& operator=(const ModuleVariables&) = delete;

  rt::SharedTextVariable pthFiles{60};     // GLO:PTHFILES
  rt::SharedTextVariable modeloTpwi{60};   // GLO:MODELOTPWI
  rt::SharedTextVariable pathCia{60};      // GLO:PATHCIA
  rt::SharedTextVariable pathSyf{60};      // GLO:PATHSYF
  rt::SharedTextVariable pathEmp{60};      // GLO:PATHEMP
  rt::SharedTextVariable pathClarion{60};  // GLO:PATHCLARION
  rt::SharedTextVariable tipoArh{15};      // GLO:TIPOARH
  rt::SharedTextVariable tipoApl{15};      // GLO:TIPOAPL
  rt::SharedTextVariable claseM{30};       // GLO:CLASE_M
  rt::SharedTextVariable pthTao{60};       // GLO:PTHTAO
  rt::SharedTextVariable arhImp{30};       // GLO:ARHIMP
  rt::SharedTextVariable desProc{70};      // GLO:DESPROC
};

// The module's variables; they exist from load to unload.
ModuleVariables& moduleVariables();

}  // namespace tavo::module
